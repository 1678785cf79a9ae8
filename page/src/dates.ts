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

/** The following calendar day; out-of-range values carry over as a calendar does. */
export function nextDay(text: string): string {
  if (!isValidDate(text)) return '';
  const [year, month, day] = text.split('-').map(Number);
  const date = new Date(2000, 0, 1, 12);
  // setFullYear keeps years below 100 literal, unlike the Date constructor.
  date.setFullYear(year, month - 1, day + 1);
  return formatDate(date);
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
