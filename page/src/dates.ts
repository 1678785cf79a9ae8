// Date and time-of-day texts shared by the import and the export.

import { numericValue } from './values';

/** Hours × 60 + minutes of "HH:MM[:SS]"; NaN when a field is not a number or minutes are missing. */
export function clockToMinutes(time: string): number {
  const [hours, minutes] = time.split(':');
  if (minutes === undefined) return Number.NaN;
  return numericValue(hours) * 60 + numericValue(minutes);
}

const DATE_TEXT = /^\d{4}-\d{2}-\d{2}$/;

/** The form year-month-day only; the values are not examined. */
export function isValidDate(text: unknown): text is string {
  return typeof text === 'string' && DATE_TEXT.test(text);
}

export const zeroPad = (value: number, width = 2): string => String(value).padStart(width, '0');

export function formatDate(date: Date): string {
  return `${zeroPad(date.getFullYear(), 4)}-${zeroPad(date.getMonth() + 1)}-${zeroPad(date.getDate())}`;
}

/** The date text `days` calendar days on; out-of-range values carry over as a calendar does. */
export function addDays(text: string, days: number): string {
  if (!isValidDate(text)) return '';
  const [year, month, day] = text.split('-').map(Number);
  // Noon, so no change to or from daylight-saving time moves the date.
  const date = new Date(2000, 0, 1, 12);
  // setFullYear keeps years below 100 literal, unlike the Date constructor.
  date.setFullYear(year, month - 1, day + days);
  return formatDate(date);
}

export function nextDay(text: string): string {
  return addDays(text, 1);
}

const DAY_MS = 86_400_000;

function dayNumber(text: string): number {
  const [year, month, day] = text.split('-').map(Number);
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  return date.getTime();
}

/** Calendar days from one date text to another; NaN unless both are date texts. */
export function daysBetween(from: string, to: string): number {
  if (!isValidDate(from) || !isValidDate(to)) return Number.NaN;
  return Math.round((dayNumber(to) - dayNumber(from)) / DAY_MS);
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

/**
 * A local date-time text moved on by whole days and seconds, as wall-clock digits
 * (no time zone plays a part); undefined when the text is not of that form or the
 * result leaves four-digit years.
 */
export function addToDateTime(text: string, days: number, seconds: number): string | undefined {
  const match = LOCAL_DATE_TIME.exec(text);
  if (!match) return undefined;
  const [year, month, day, hours, minutes, secs] = match.slice(1).map(Number);
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day + days);
  date.setUTCHours(hours, minutes, secs + seconds);
  const resultYear = date.getUTCFullYear();
  if (Number.isNaN(resultYear) || resultYear < 0 || resultYear > 9999) return undefined;
  return (
    `${zeroPad(resultYear, 4)}-${zeroPad(date.getUTCMonth() + 1)}-${zeroPad(date.getUTCDate())} ` +
    `${zeroPad(date.getUTCHours())}:${zeroPad(date.getUTCMinutes())}:${zeroPad(date.getUTCSeconds())}`
  );
}
