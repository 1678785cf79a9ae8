// Reading a Karvolt iCalendar feed into shifts: the small subset of the format
// the roster needs, read leniently, since real feeds come from many producers.

import { shiftClassifier } from './classify';
import { addDays, addToDateTime, clockToMinutes, dateTimeText, daysBetween, nextDay } from './dates';
import { getState } from './store';
import type { RosterEvent } from './types';
import { isWhiteSpaceAt, trimWhiteSpace, WHITE_SPACE } from './values';

/**
 * Calls `visit` with the bounds of each line; CR LF, lone CR and lone LF each end one line.
 * The text is searched with indexOf rather than split, since feeds run to megabytes.
 */
function forEachPhysicalLine(text: string, visit: (start: number, end: number) => void): void {
  let start = 0;
  let cr = text.indexOf('\r');
  let lf = text.indexOf('\n');
  for (;;) {
    if (cr >= 0 && cr < start) cr = text.indexOf('\r', start);
    if (lf >= 0 && lf < start) lf = text.indexOf('\n', start);
    const end = cr < 0 ? lf : lf < 0 ? cr : Math.min(cr, lf);
    if (end < 0) break;
    visit(start, end);
    start = end === cr && lf === cr + 1 ? end + 2 : end + 1;
  }
  visit(start, text.length);
}

/**
 * Calls `visit` with each logical line: a continuation line loses its one leading
 * blank or tab and joins the line before it. Lines are handed on, not collected,
 * so a large feed never holds them all at once.
 */
function forEachUnfoldedLine(text: string, visit: (line: string) => void): void {
  let line: string | undefined;
  forEachPhysicalLine(text, (start, end) => {
    const first = start < end ? text.charCodeAt(start) : -1;
    if ((first === 0x20 || first === 0x09) && line !== undefined) {
      line += text.slice(start + 1, end);
      return;
    }
    if (line !== undefined) visit(line);
    line = text.slice(start, end);
  });
  if (line !== undefined) visit(line);
}

export function unfoldLines(text: string): string[] {
  const lines: string[] = [];
  forEachUnfoldedLine(text, (line) => lines.push(line));
  return lines;
}

const isLetterN = (character: string): boolean => character === 'n' || character === 'N';

/** What the escape at `index` stands for; undefined when its backslash stays as written. */
function escapedCharacter(value: string, index: number): string | undefined {
  const next = value.charAt(index + 1);
  if (isLetterN(next)) return '\n';
  if (next === ',' || next === ';' || next === '/') return next;
  // Line feeds go before doubled backslashes: in "\\n" the second backslash starts a line feed.
  if (next === '\\' && !isLetterN(value.charAt(index + 2))) return '\\';
  return undefined;
}

/**
 * Resolves the escapes in one pass from left to right. Written out, since the two
 * replaces it equals (line feeds first, then , ; / and \\) were among the larger costs
 * of an import.
 */
export function unescapeText(value: string): string {
  let backslash = value.indexOf('\\');
  if (backslash < 0) return value;
  let text = '';
  let copied = 0;
  while (backslash >= 0) {
    const character = escapedCharacter(value, backslash);
    if (character === undefined) {
      backslash = value.indexOf('\\', backslash + 1);
    } else {
      text += value.slice(copied, backslash) + character;
      copied = backslash + 2;
      backslash = value.indexOf('\\', copied);
    }
  }
  return text + value.slice(copied);
}

interface DateValue {
  text: string;
  /** Eight digits alone: a whole day, read as its midnight. */
  isDate: boolean;
}

const [HYPHEN, COLON, SEMICOLON, QUOTE, BLANK, ZERO] = ['-', ':', ';', '"', ' ', '0'].map((character) => character.charCodeAt(0));

/**
 * The date-time text of "YYYYMMDD", with "THHMMSS" after it or at midnight. Laid out
 * from character codes: cutting out the six fields and joining them cost several times
 * as much, and left a tree of pieces in place of one text.
 */
function dateTimeFromDigits(text: string, withTime: boolean): string {
  const digit = (index: number): number => text.charCodeAt(index);
  const timeDigit = (index: number): number => (withTime ? text.charCodeAt(index) : ZERO);
  return String.fromCharCode(
    digit(0), digit(1), digit(2), digit(3), HYPHEN, digit(4), digit(5), HYPHEN, digit(6), digit(7), BLANK,
    timeDigit(9), timeDigit(10), COLON, timeDigit(11), timeDigit(12), COLON, timeDigit(13), timeDigit(14),
  );
}

// One check of the whole form is cheaper than testing the digits one by one.
const DATE_VALUE = /^\d{8}(?:T\d{6})?Z?$/;

/** Eight digits, optionally "T" and six more; a trailing "Z" is dropped, as zones play no part. */
function readDateValue(value: string): DateValue | undefined {
  const text = trimWhiteSpace(value);
  if (!DATE_VALUE.test(text)) return undefined;
  const isDate = text.length <= 9;
  return { text: dateTimeFromDigits(text, !isDate), isDate };
}

/** Local wall-clock time as written: zone suffix and parameters play no part. */
export function parseDateValue(value: string): string | undefined {
  return readDateValue(value)?.text;
}

export interface Duration {
  days: number;
  seconds: number;
  negative: boolean;
}

// Weeks and days are calendar days, the rest exact time; producers also join weeks with days.
const DURATION = /^([+-])?P(?:(\d+)W)?(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+)S)?)?$/i;

/** A DURATION value; undefined when it is not one (no part at all, or a "T" with nothing after it). */
export function parseDuration(value: string): Duration | undefined {
  const text = trimWhiteSpace(value);
  const match = DURATION.exec(text);
  if (!match || /[PT]$/i.test(text)) return undefined;
  const [weeks, days, hours, minutes, seconds] = match.slice(2).map((part) => Number(part ?? 0));
  return { days: weeks * 7 + days, seconds: hours * 3600 + minutes * 60 + seconds, negative: match[1] === '-' };
}

const SPACE = WHITE_SPACE.source;
const CLOCK = '(\\d{1,2}):(\\d{2})(?::(\\d{2}))?';
// What stands before the start is not examined: the leftmost match already reads
// "07:30:00 - 15:30:00" from its first digit, and "108:00" holds "08:00".
const TIME_RANGE = new RegExp(`${CLOCK}${SPACE}*-${SPACE}*${CLOCK}`);
const CHANGE_STAMP = new RegExp(
  `\\((?:aendret|ændret)${SPACE}+sidst:${SPACE}*(\\d{2})-(\\d{2})-(\\d{4})${SPACE}+(\\d{2}:\\d{2}:\\d{2})\\)`,
  'i',
);

const timeOfDay = (hours: string, minutes: string, seconds = '00'): string =>
  `${hours.padStart(2, '0')}:${minutes}:${seconds}`;

/** Takes the shift's times of day and change stamp from its description, where found. */
export function parseDescription(shift: Partial<RosterEvent>): void {
  const text = shift.description ?? '';
  const range = TIME_RANGE.exec(text);
  if (range) {
    shift.timeFrom = timeOfDay(range[1], range[2], range[3]);
    shift.timeTo = timeOfDay(range[4], range[5], range[6]);
  }
  const stamp = CHANGE_STAMP.exec(text);
  if (stamp) shift.lastChanged = dateTimeText(`${stamp[3]}-${stamp[2]}-${stamp[1]}`, stamp[4]);
}

const timePart = (dateTime: string | undefined): string => (dateTime ?? '').slice(11);

/**
 * Puts the shift on its start date with its times of day; it ends on the next
 * day when the end time of day is before the start time of day, and never on an
 * earlier date than the feed's own span of days gives (a 24-hour duty, an all-day
 * or multi-day entry).
 */
export function retimeShift(shift: Partial<RosterEvent>): void {
  if (shift.dtstart === undefined) return;
  const date = shift.dtstart.slice(0, 10);
  const feedEnd = shift.dtend ?? '';
  const timesFromDescription = shift.timeTo !== undefined;
  const timeFrom = shift.timeFrom ?? timePart(shift.dtstart);
  const timeTo = shift.timeTo ?? timePart(feedEnd);
  const minutesFrom = clockToMinutes(timeFrom);
  const minutesTo = clockToMinutes(timeTo);
  let endDate = minutesTo < minutesFrom ? nextDay(date) : date;
  const feedEndDate = feedEnd.slice(0, 10);
  if (feedEndDate !== date) {
    let spanDays = daysBetween(date, feedEndDate);
    // An entry that ends at midnight covers no part of its end date, so described times
    // that end later on their day stay within the days before it. Described times that end
    // at or before their start (a 24-hour duty, a night) reach into the end date.
    if (timesFromDescription && minutesTo > minutesFrom && timePart(feedEnd) === '00:00:00') spanDays -= 1;
    if (spanDays > 0) {
      const spanEnd = addDays(date, spanDays);
      if (spanEnd > endDate) endDate = spanEnd;
    }
  }
  shift.timeFrom = timeFrom;
  shift.timeTo = timeTo;
  shift.dtstart = dateTimeText(date, timeFrom);
  shift.dtend = dateTimeText(endDate, timeTo);
}

type ShiftDraft = Partial<RosterEvent>;

/** The properties read into a shift, and the lines that open and close components. */
const READ_NAMES = ['UID', 'SUMMARY', 'LOCATION', 'DESCRIPTION', 'DTSTART', 'DTEND', 'LAST-MODIFIED', 'DURATION', 'BEGIN', 'END'];
/** The same names by the code of their first letter. */
const READ_NAMES_BY_LETTER: (string[] | undefined)[] = [];
for (const name of READ_NAMES) (READ_NAMES_BY_LETTER[name.charCodeAt(0)] ??= []).push(name);
const NO_NAMES: readonly string[] = [];

/** The colon that ends the name part; a quoted parameter value may hold colons. */
function nameEnd(line: string): number {
  const colon = line.indexOf(':');
  const quote = line.indexOf('"');
  if (colon < 0 || quote < 0 || quote > colon) return colon;
  let quoted = false;
  for (let i = 0; i < line.length; i += 1) {
    if (line[i] === '"') quoted = !quoted;
    else if (line[i] === ':' && !quoted) return i;
  }
  return -1;
}

const asciiUpper = (code: number): number => (code >= 0x61 && code <= 0x7a ? code - 0x20 : code);

/** Whether the line starts with the upper-case `name`, its ASCII letters in either case. */
function startsWithName(line: string, name: string): boolean {
  // Producers write names in upper case, which one comparison of the cut-out name settles.
  if (line.slice(0, name.length) === name) return true;
  for (let i = 0; i < name.length; i += 1) {
    if (asciiUpper(line.charCodeAt(i)) !== name.charCodeAt(i)) return false;
  }
  return true;
}

/**
 * The read name the line starts with, its ASCII letters in either case, when a semicolon
 * or colon follows it: then the name runs up to there, as the property name does. Looked up
 * by the first letter and compared in place, since an upper-cased copy of every line's name
 * was one of the larger costs of an import.
 */
function leadingReadName(line: string): string | undefined {
  for (const name of READ_NAMES_BY_LETTER[asciiUpper(line.charCodeAt(0))] ?? NO_NAMES) {
    const after = line.charCodeAt(name.length);
    if ((after === SEMICOLON || after === COLON) && startsWithName(line, name)) return name;
  }
  return undefined;
}

const NON_ASCII = /[^\x00-\x7f]/;
const endsPlainName = (code: number): boolean => code === COLON || code === SEMICOLON || code === QUOTE;

/**
 * A read name written with letters other than ASCII ones: upper-casing maps a few onto
 * ASCII (ſ to S, ı to I, the ligature ﬆ to ST). Such a name holds no quote, so it runs to
 * the first semicolon or colon.
 */
function otherReadName(line: string): string | undefined {
  let end = 0;
  while (end < line.length && !endsPlainName(line.charCodeAt(end))) end += 1;
  if (end === line.length || line.charCodeAt(end) === QUOTE) return undefined;
  const name = line.slice(0, end);
  if (!NON_ASCII.test(name)) return undefined;
  const upper = name.toUpperCase();
  return READ_NAMES.find((readName) => readName === upper);
}

/** One entry while its lines are read: the shift's fields and what decides its end. */
interface OpenEntry {
  draft: ShiftDraft;
  /** A DTEND line was read, usable or not: then it alone decides the end. */
  hasEndLine: boolean;
  startIsDate: boolean;
  duration?: string;
  // Components inside an entry (reminders above all) carry their own DESCRIPTION
  // and SUMMARY; reading those into the shift would overwrite its own texts.
  nested: number;
}

const openEntry = (): OpenEntry => ({ draft: {}, hasEndLine: false, startIsDate: false, nested: 0 });

/**
 * Reads the value into the entry when the property is one the shift needs; the value is
 * cut out only then. Each field is stored under its own name: a store through a name
 * held in a variable cost more than reading the value.
 */
function readProperty(entry: OpenEntry, name: string, line: string, valueStart: number): void {
  const { draft } = entry;
  // A later line replaces an earlier one, and a date that cannot be read leaves its field empty.
  switch (name) {
    case 'UID':
      draft.uid = unescapeText(line.slice(valueStart));
      break;
    case 'SUMMARY':
      draft.summary = unescapeText(line.slice(valueStart));
      break;
    case 'LOCATION':
      draft.location = unescapeText(line.slice(valueStart));
      break;
    case 'DESCRIPTION':
      draft.description = unescapeText(line.slice(valueStart));
      break;
    case 'DURATION':
      entry.duration = line.slice(valueStart);
      break;
    case 'DTSTART': {
      const start = readDateValue(line.slice(valueStart));
      if (start) draft.dtstart = start.text;
      else delete draft.dtstart;
      entry.startIsDate = start?.isDate ?? false;
      break;
    }
    case 'DTEND': {
      const end = readDateValue(line.slice(valueStart));
      if (end) draft.dtend = end.text;
      else delete draft.dtend;
      entry.hasEndLine = true;
      break;
    }
    case 'LAST-MODIFIED': {
      const modified = readDateValue(line.slice(valueStart));
      if (modified) draft.lastModified = modified.text;
      else delete draft.lastModified;
      break;
    }
  }
}

/**
 * The feed's own end of the entry. Without DTEND it may give a DURATION instead,
 * or neither: then a whole-day entry lasts its day and a timed one ends at its start.
 */
function entryEnd({ draft, hasEndLine, startIsDate, duration }: OpenEntry): string | undefined {
  if (hasEndLine || draft.dtstart === undefined) return draft.dtend;
  if (duration !== undefined) {
    const length = parseDuration(duration);
    // Dropped, as an entry whose DTEND cannot be read is.
    if (length === undefined) return undefined;
    if (!length.negative) return addToDateTime(draft.dtstart, length.days, length.seconds);
  }
  return startIsDate ? addToDateTime(draft.dtstart, 1, 0) : draft.dtstart;
}

/** The entry as a classified shift; undefined without a uid, a start or an end. */
function finishEntry(entry: OpenEntry, classify: (shift: RosterEvent) => void): RosterEvent | undefined {
  const dtend = entryEnd(entry);
  if (!entry.draft.uid || !entry.draft.dtstart || !dtend) return undefined;
  // Not a spread: V8 sizes a spread copy exactly, and every field added below would then
  // grow it again, which costs more than all the rest of the import on a large feed.
  const shift = Object.assign({}, entry.draft) as RosterEvent;
  shift.dtend = dtend;
  parseDescription(shift);
  retimeShift(shift);
  classify(shift);
  return shift;
}

const isEntryBoundary = (line: string, valueStart: number): boolean => line.slice(valueStart).toUpperCase() === 'VEVENT';

/** Reads one line inside an entry. */
function readLine(entry: OpenEntry, line: string): void {
  const name = leadingReadName(line);
  if (name !== undefined) {
    // Without parameters the colon follows the name at once.
    readNamedLine(entry, name, line, line.charCodeAt(name.length) === COLON ? name.length : nameEnd(line));
    return;
  }
  const other = otherReadName(line);
  if (other !== undefined) readNamedLine(entry, other, line, nameEnd(line));
}

/** Reads a line of a read property whose name part ends at `end`; a line without its colon is skipped. */
function readNamedLine(entry: OpenEntry, name: string, line: string, end: number): void {
  if (end < 0) return;
  if ((name === 'BEGIN' || name === 'END') && !isEntryBoundary(line, end + 1)) {
    entry.nested = name === 'BEGIN' ? entry.nested + 1 : Math.max(0, entry.nested - 1);
  } else if (entry.nested === 0) {
    readProperty(entry, name, line, end + 1);
  }
}

export interface CalendarEntries {
  /** The classified shifts, in start order (equal starts keep feed order). */
  shifts: RosterEvent[];
  /** The entries begun, those dropped for a missing or unreadable field or cut off before their end among them. */
  entryCount: number;
  /** The text stops before its last entry's END:VEVENT: a download or file cut short. */
  endsInsideEntry: boolean;
}

/** The feed's entries as classified shifts, in start order (equal starts keep feed order). */
export function parseCalendar(text: string): RosterEvent[] {
  return readCalendarEntries(text).shifts;
}

/** The feed's shifts, how many entries it begins, kept or not, and whether it stops inside one. */
export function readCalendarEntries(text: string): CalendarEntries {
  const shifts: RosterEvent[] = [];
  let entryCount = 0;
  let inside = false;
  let entry = openEntry();
  // Keywords are prepared once per feed, with the functions as they are now.
  const classify = shiftClassifier(getState().functions);
  forEachUnfoldedLine(text, (rawLine) => {
    const line = trimWhiteSpace(rawLine);
    if (line === 'BEGIN:VEVENT') {
      entryCount += 1;
      inside = true;
      entry = openEntry();
    } else if (line === 'END:VEVENT') {
      inside = false;
      entry.nested = 0;
      // The entry stays until the next BEGIN, so a repeated END finishes it again.
      const shift = finishEntry(entry, classify);
      if (shift) shifts.push(shift);
    } else if (inside) {
      readLine(entry, line);
    }
  });
  shifts.sort((a, b) => (a.dtstart < b.dtstart ? -1 : a.dtstart > b.dtstart ? 1 : 0));
  return { shifts, entryCount, endsInsideEntry: inside };
}

const CALENDAR_BEGIN = 'BEGIN:VCALENDAR';

/** Whether only white space stands between `index` and the line break in the direction of `step`. */
function isWhiteSpaceToLineEdge(text: string, index: number, step: 1 | -1): boolean {
  for (let i = index; i >= 0 && i < text.length; i += step) {
    const code = text.charCodeAt(i);
    if (code === 0x0a || code === 0x0d) return true;
    if (!isWhiteSpaceAt(text, i)) return false;
  }
  return true;
}

/**
 * Whether a line of the text is BEGIN:VCALENDAR, in any letter case and with white
 * space around it (a byte-order mark among it). A login page, an empty answer or a
 * UTF-16 file holds none, and must not pass for a calendar without entries.
 */
export function holdsCalendar(text: string): boolean {
  for (const match of text.matchAll(/BEGIN:VCALENDAR/gi)) {
    if (isWhiteSpaceToLineEdge(text, match.index - 1, -1) && isWhiteSpaceToLineEdge(text, match.index + CALENDAR_BEGIN.length, 1)) {
      return true;
    }
  }
  return false;
}

export interface ImportResult {
  events: RosterEvent[];
  message: string;
}

export function applyImport(shifts: readonly RosterEvent[]): ImportResult {
  return {
    events: shifts.map((shift) => ({ ...shift, importStatus: 'new' })),
    message: `${shifts.length} poster indlæst. Tidligere importerede poster er fjernet og importen er lavet forfra.`,
  };
}
