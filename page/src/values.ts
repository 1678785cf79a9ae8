// Loose readers for stored and imported JSON values. Everything outside the page
// (local storage, feeds, function lists) is read through these.

import type { AlarmAction, BusyStatus } from './types';

export type JsonObject = Record<string, unknown>;

const WHITE_SPACE_CLASS =
  '\\u0009-\\u000D\\u0020\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000\\uFEFF';

/** One white-space character of the page's own set (the zero-width space is not one). */
export const WHITE_SPACE = new RegExp(`[${WHITE_SPACE_CLASS}]`);
export const WHITE_SPACE_RUN = new RegExp(`[${WHITE_SPACE_CLASS}]+`, 'g');

/**
 * Whether the character at `index` is white space: the class above, decided by code,
 * as a class test would cost a regular-expression call for every ø and æ of a text.
 */
export function isWhiteSpaceAt(text: string, index: number): boolean {
  const code = text.charCodeAt(index);
  if (code < 0x80) return code === 0x20 || (code >= 0x09 && code <= 0x0d);
  if (code < 0x2000) return code === 0xa0 || code === 0x1680;
  return (
    code <= 0x200a || code === 0x2028 || code === 0x2029 || code === 0x202f || code === 0x205f || code === 0x3000 || code === 0xfeff
  );
}

/** Whether every character from `start` to `end` is an ASCII digit. */
export function isDigitRun(text: string, start: number, end: number): boolean {
  for (let i = start; i < end; i += 1) {
    const code = text.charCodeAt(i);
    if (!(code >= 0x30 && code <= 0x39)) return false;
  }
  return true;
}

export function isMissing(value: unknown): value is null | undefined {
  return value === undefined || value === null;
}

export function isBlank(value: unknown): boolean {
  return isMissing(value) || value === false || value === 0 || value === '';
}

/** A stored value unless it is blank, else the fallback; the value is kept as it is, of whatever kind. */
export function storedOr<T>(value: unknown, fallback: T): T {
  return (isBlank(value) ? fallback : value) as T;
}

/**
 * Scans in from both ends: an edge pattern run over the whole text backtracks
 * over every inner run of blanks, which is quadratic in a long feed value.
 */
export function trimWhiteSpace(text: string): string {
  let start = 0;
  let end = text.length;
  while (start < end && isWhiteSpaceAt(text, start)) start += 1;
  while (end > start && isWhiteSpaceAt(text, end - 1)) end -= 1;
  return start === 0 && end === text.length ? text : text.slice(start, end);
}

export function removeWhiteSpace(text: string): string {
  return text.replace(WHITE_SPACE_RUN, '');
}

/** Text form of a value that is not missing. */
export function textForm(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  if (typeof value === 'object' && value !== null) return JSON.stringify(value) ?? '';
  return String(value);
}

const DECIMAL_NUMBER = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;

/** Numeric reading of a value; NaN when it is not a number. */
export function numericValue(value: unknown): number {
  if (typeof value === 'number') return value;
  if (typeof value === 'boolean') return value ? 1 : 0;
  if (isMissing(value)) return Number.NaN;
  const text = trimWhiteSpace(textForm(value));
  if (text === '') return 0;
  return DECIMAL_NUMBER.test(text) ? Number(text) : Number.NaN;
}

export function toText(value: unknown, fallback = ''): string {
  return isMissing(value) ? fallback : textForm(value);
}

export function asPlainObject(value: unknown): JsonObject | undefined {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
    ? (value as JsonObject)
    : undefined;
}

const FALSE_WORDS = new Set(['0', 'false', 'nej', 'no', 'off']);

export function toFlag(value: unknown, fallback = false): boolean {
  if (isMissing(value) || value === '') return fallback;
  if (typeof value === 'boolean') return value;
  if (typeof value === 'number') return value !== 0;
  return !FALSE_WORDS.has(trimWhiteSpace(textForm(value)).toLowerCase());
}

const BUSY_STATUSES: readonly BusyStatus[] = ['OPAQUE', 'TRANSPARENT', 'OOF', 'TENTATIVE'];

export function toBusyStatus(value: unknown): BusyStatus {
  const code = toText(value, 'OPAQUE').toUpperCase();
  return (BUSY_STATUSES as readonly string[]).includes(code) ? (code as BusyStatus) : 'OPAQUE';
}

export function toAlarmAction(value: unknown): AlarmAction {
  return toText(value, 'EMAIL').toUpperCase() === 'DISPLAY' ? 'DISPLAY' : 'EMAIL';
}

export function normalizeKeywords(value: unknown): string {
  return toText(value)
    .replace(/\r\n|\r|\n/g, ', ')
    .split(',')
    .map(trimWhiteSpace)
    .filter((piece) => piece !== '')
    .join(', ');
}

const CLOCK_START = /^(\d{1,2}):(\d{2})/;

export function normalizeClock(value: unknown): string {
  const match = CLOCK_START.exec(trimWhiteSpace(toText(value)));
  return match ? `${match[1].padStart(2, '0')}:${match[2]}` : '';
}
