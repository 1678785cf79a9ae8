// Date and time-of-day texts shared by the import and the export.

import { isDigitRun, numericValue } from './values';

/** Whether the text starts with two-digit hours and minutes ("HH:MM", then its end or a colon). */
function isPlainClock(time: string): boolean {
  return (
    isDigitRun(time, 0, 2) && time.charCodeAt(2) === 0x3a && isDigitRun(time, 3, 5) &&
    (time.length === 5 || time.charCodeAt(5) === 0x3a)
  );
}

/** The number the ASCII digits from `start` to `end` write; the caller has checked they are digits. */
function digitsValue(text: string, start: number, end: number): number {
  let value = 0;
  for (let i = start; i < end; i += 1) value = value * 10 + text.charCodeAt(i) - 0x30;
  return value;
}

/** Hours × 60 + minutes of "HH:MM[:SS]"; NaN when a field is not a number or minutes are missing. */
export function clockToMinutes(time: string): number {
  // Every time the import derives has this form; reading its digits spares a split and two number parses per shift.
  if (isPlainClock(time)) return digitsValue(time, 0, 2) * 60 + digitsValue(time, 3, 5);
  const [hours, minutes] = time.split(':');
  if (minutes === undefined) return Number.NaN;
  return numericValue(hours) * 60 + numericValue(minutes);
}

/** The form year-month-day only; the values are not examined. */
export function isValidDate(text: unknown): text is string {
  return (
    typeof text === 'string' && text.length === 10 && isDigitRun(text, 0, 4) && text[4] === '-' && isDigitRun(text, 5, 7) &&
    text[7] === '-' && isDigitRun(text, 8, 10)
  );
}

export const zeroPad = (value: number, width = 2): string => String(value).padStart(width, '0');

/**
 * A local date-time text of a date text and a time of day. Joined, not concatenated:
 * the engine keeps a concatenation of 13 or more characters as a tree of its pieces,
 * several times the memory of the text itself, and an import keeps thousands of them.
 */
export const dateTimeText = (date: string, time: string): string => [date, time].join(' ');

/*
 * Calendar dates as day numbers (days since 1970-01-01) in the proleptic Gregorian
 * calendar, as Date counts them. Plain integer arithmetic: a Date per call, with its
 * setters, cost more than the rest of re-timing a shift.
 */

const DAYS_PER_ERA = 146_097; // 400 Gregorian years
const ERA_OF_EPOCH = 719_468; // days from 0000-03-01 to 1970-01-01

/**
 * The day number of a date whose month and day may lie out of range: they carry
 * over as a calendar does (month 13 is January of the next year, day 0 the last day
 * of the month before). Years below 100 are years below 100.
 */
export function dayNumber(year: number, month: number, day: number): number {
  const carry = Math.floor((month - 1) / 12);
  // Years counted from March, so a leap day falls at the end of its year.
  const marchYear = year + carry - (month - carry * 12 <= 2 ? 1 : 0);
  const marchMonth = (month - carry * 12 + 9) % 12; // March is 0
  const era = Math.floor(marchYear / 400);
  const yearOfEra = marchYear - era * 400;
  const dayOfYear = Math.floor((153 * marchMonth + 2) / 5);
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * DAYS_PER_ERA + dayOfEra - ERA_OF_EPOCH + day - 1;
}

export interface CalendarDate {
  year: number;
  month: number;
  day: number;
}

/** The date of a day number: the inverse of `dayNumber` for dates in range. */
export function dateOfDayNumber(days: number): CalendarDate {
  const fromEra = days + ERA_OF_EPOCH;
  const era = Math.floor(fromEra / DAYS_PER_ERA);
  const dayOfEra = fromEra - era * DAYS_PER_ERA;
  const yearOfEra = Math.floor(
    (dayOfEra - Math.floor(dayOfEra / 1460) + Math.floor(dayOfEra / 36_524) - Math.floor(dayOfEra / 146_096)) / 365,
  );
  const dayOfYear = dayOfEra - (yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100));
  const marchMonth = Math.floor((5 * dayOfYear + 2) / 153);
  const month = marchMonth < 10 ? marchMonth + 3 : marchMonth - 9;
  return {
    year: yearOfEra + era * 400 + (month <= 2 ? 1 : 0),
    month,
    day: dayOfYear - Math.floor((153 * marchMonth + 2) / 5) + 1,
  };
}

const formatCalendarDate = ({ year, month, day }: CalendarDate): string => `${zeroPad(year, 4)}-${zeroPad(month)}-${zeroPad(day)}`;

/** The day number of a date text that `isValidDate` accepts. */
const dayNumberOfText = (text: string): number =>
  dayNumber(digitsValue(text, 0, 4), digitsValue(text, 5, 7), digitsValue(text, 8, 10));

/** The date text `days` calendar days on; out-of-range values carry over as a calendar does. */
export function addDays(text: string, days: number): string {
  if (!isValidDate(text)) return '';
  return formatCalendarDate(dateOfDayNumber(dayNumberOfText(text) + days));
}

export function nextDay(text: string): string {
  return addDays(text, 1);
}

/** Calendar days from one date text to another; NaN unless both are date texts. */
export function daysBetween(from: string, to: string): number {
  if (!isValidDate(from) || !isValidDate(to)) return Number.NaN;
  return dayNumberOfText(to) - dayNumberOfText(from);
}

const LOCAL_DATE_TIME = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$/;

/**
 * The instant of a local date-time text in the system's time zone, NaN for any other
 * value. Fields out of range carry over as a calendar does (2024-02-30 is 2024-03-01,
 * 25:00:00 is 01:00 the next day), like `nextDay`.
 */
export function localInstant(text: unknown): number {
  const match = typeof text === 'string' ? LOCAL_DATE_TIME.exec(text) : null;
  if (!match) return Number.NaN;
  const [year, month, day, hours, minutes, seconds] = match.slice(1).map(Number);
  const date = new Date(2000, 0, 1);
  // setFullYear keeps years below 100 literal; the engine resolves a skipped
  // hour with the earlier offset and a repeated one as its first occurrence.
  date.setFullYear(year, month - 1, day);
  date.setHours(hours, minutes, seconds, 0);
  return date.getTime();
}

const DAY_SECONDS = 86_400;

/**
 * A local date-time text moved on by whole days and seconds, as wall-clock digits
 * (no time zone plays a part); undefined when the text is not of that form or the
 * result leaves four-digit years.
 */
export function addToDateTime(text: string, days: number, seconds: number): string | undefined {
  const match = LOCAL_DATE_TIME.exec(text);
  if (!match) return undefined;
  const [year, month, day, hours, minutes, secs] = match.slice(1).map(Number);
  const timeOfDay = hours * 3600 + minutes * 60 + secs + seconds;
  const dayCarry = Math.floor(timeOfDay / DAY_SECONDS);
  const date = dateOfDayNumber(dayNumber(year, month, day + days + dayCarry));
  // NaN when a duration overflows to infinity.
  if (Number.isNaN(date.year) || date.year < 0 || date.year > 9999) return undefined;
  const second = timeOfDay - dayCarry * DAY_SECONDS;
  const clock = `${zeroPad(Math.floor(second / 3600))}:${zeroPad(Math.floor(second / 60) % 60)}:${zeroPad(second % 60)}`;
  return dateTimeText(formatCalendarDate(date), clock);
}
