// Reading a Karvolt iCalendar feed into shifts: the small subset of the format
// the roster needs, read leniently, since real feeds come from many producers.

import { shiftClassifier } from './classify';
import { clockToMinutes, nextDay } from './dates';
import { getState } from './store';
import type { RosterEvent } from './types';
import { trimWhiteSpace, WHITE_SPACE } from './values';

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

export function unescapeText(value: string): string {
  if (!value.includes('\\')) return value;
  // Line feeds go first, so a backslash before "\n" still gives a line feed. The rest
  // in one left-to-right pass gives the same text as four passes for , ; / and \.
  return value.replace(/\\n/gi, '\n').replace(/\\([,;/\\])/g, '$1');
}

const DATE_ONLY = /^(\d{4})(\d{2})(\d{2})$/;
const DATE_TIME = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})$/;

/** Local wall-clock time as written: zone suffix and parameters play no part. */
export function parseDateValue(value: string): string | undefined {
  let text = trimWhiteSpace(value);
  if (text.endsWith('Z')) text = text.slice(0, -1);
  const date = DATE_ONLY.exec(text);
  if (date) return `${date[1]}-${date[2]}-${date[3]} 00:00:00`;
  const stamp = DATE_TIME.exec(text);
  if (stamp) return `${stamp[1]}-${stamp[2]}-${stamp[3]} ${stamp[4]}:${stamp[5]}:${stamp[6]}`;
  return undefined;
}

const SPACE = WHITE_SPACE.source;
const TIME_RANGE = new RegExp(`(\\d{1,2}):(\\d{2})${SPACE}*-${SPACE}*(\\d{1,2}):(\\d{2})`);
const CHANGE_STAMP = new RegExp(
  `\\((?:aendret|ændret)${SPACE}+sidst:${SPACE}*(\\d{2})-(\\d{2})-(\\d{4})${SPACE}+(\\d{2}:\\d{2}:\\d{2})\\)`,
  'i',
);

const timeOfDay = (hours: string, minutes: string): string => `${hours.padStart(2, '0')}:${minutes}:00`;

/** Takes the shift's times of day and change stamp from its description, where found. */
export function parseDescription(shift: Partial<RosterEvent>): void {
  const text = shift.description ?? '';
  const range = TIME_RANGE.exec(text);
  if (range) {
    shift.timeFrom = timeOfDay(range[1], range[2]);
    shift.timeTo = timeOfDay(range[3], range[4]);
  }
  const stamp = CHANGE_STAMP.exec(text);
  if (stamp) shift.lastChanged = `${stamp[3]}-${stamp[2]}-${stamp[1]} ${stamp[4]}`;
}

const timePart = (dateTime: string | undefined): string => (dateTime ?? '').slice(11);

/**
 * Puts the shift on its start date with its times of day; it ends on the next
 * day only when the end time of day is before the start time of day.
 */
export function retimeShift(shift: Partial<RosterEvent>): void {
  if (shift.dtstart === undefined) return;
  const date = shift.dtstart.slice(0, 10);
  const timeFrom = shift.timeFrom ?? timePart(shift.dtstart);
  const timeTo = shift.timeTo ?? timePart(shift.dtend);
  const endDate = clockToMinutes(timeTo) < clockToMinutes(timeFrom) ? nextDay(date) : date;
  shift.timeFrom = timeFrom;
  shift.timeTo = timeTo;
  shift.dtstart = `${date} ${timeFrom}`;
  shift.dtend = `${endDate} ${timeTo}`;
}

type ShiftDraft = Partial<RosterEvent>;
type TextField = 'uid' | 'summary' | 'location' | 'description';
type DateField = 'dtstart' | 'dtend' | 'lastModified';

// Maps, not records: every line's name is a fresh string, which a record lookup would first intern.
const TEXT_FIELDS: ReadonlyMap<string, TextField> = new Map([
  ['UID', 'uid'],
  ['SUMMARY', 'summary'],
  ['LOCATION', 'location'],
  ['DESCRIPTION', 'description'],
]);
const DATE_FIELDS: ReadonlyMap<string, DateField> = new Map([
  ['DTSTART', 'dtstart'],
  ['DTEND', 'dtend'],
  ['LAST-MODIFIED', 'lastModified'],
]);

/** The colon that ends the name part; a quoted parameter value may hold colons. */
function nameEnd(line: string): number {
  const colon = line.indexOf(':');
  if (colon < 0 || line.lastIndexOf('"', colon) < 0) return colon;
  let quoted = false;
  for (let i = 0; i < line.length; i += 1) {
    if (line[i] === '"') quoted = !quoted;
    else if (line[i] === ':' && !quoted) return i;
  }
  return -1;
}

/** The property name in upper case: the name part up to its first semicolon. */
function propertyName(line: string, nameEndIndex: number): string {
  const semicolon = line.indexOf(';');
  return line.slice(0, semicolon >= 0 && semicolon < nameEndIndex ? semicolon : nameEndIndex).toUpperCase();
}

/** Reads the value into the draft when the property is one the shift keeps; the value is cut out only then. */
function setField(draft: ShiftDraft, name: string, line: string, valueStart: number): void {
  const textField = TEXT_FIELDS.get(name);
  if (textField) {
    draft[textField] = unescapeText(line.slice(valueStart));
    return;
  }
  const dateField = DATE_FIELDS.get(name);
  if (!dateField) return;
  // A later line replaces an earlier one even when it cannot be read.
  const date = parseDateValue(line.slice(valueStart));
  if (date === undefined) delete draft[dateField];
  else draft[dateField] = date;
}

function isComplete(draft: ShiftDraft): draft is RosterEvent {
  return Boolean(draft.uid) && Boolean(draft.dtstart) && Boolean(draft.dtend);
}

function finishShift(draft: RosterEvent, classify: (shift: RosterEvent) => void): RosterEvent {
  // Not a spread: V8 sizes a spread copy exactly, and every field added below would then
  // grow it again, which costs more than all the rest of the import on a large feed.
  const shift = Object.assign({}, draft);
  parseDescription(shift);
  retimeShift(shift);
  classify(shift);
  return shift;
}

/** Most lines need no trim; only then is the white-space class consulted. */
function isEdgeSpace(line: string, index: number): boolean {
  const code = line.charCodeAt(index);
  return (code <= 0x20 || code >= 0xa0) && WHITE_SPACE.test(line.charAt(index));
}

const isEntryBoundary = (line: string, valueStart: number): boolean => line.slice(valueStart).toUpperCase() === 'VEVENT';

/** The feed's entries as classified shifts, in start order (equal starts keep feed order). */
export function parseCalendar(text: string): RosterEvent[] {
  const shifts: RosterEvent[] = [];
  let inside = false;
  let draft: ShiftDraft = {};
  // Components inside an entry (reminders above all) carry their own DESCRIPTION
  // and SUMMARY; reading those into the shift would overwrite its own texts.
  let nested = 0;
  // Keywords are prepared once per feed, with the functions as they are now.
  const classify = shiftClassifier(getState().functions);
  forEachUnfoldedLine(text, (rawLine) => {
    const line = isEdgeSpace(rawLine, 0) || isEdgeSpace(rawLine, rawLine.length - 1) ? trimWhiteSpace(rawLine) : rawLine;
    if (line === 'BEGIN:VEVENT') {
      inside = true;
      draft = {};
      nested = 0;
    } else if (line === 'END:VEVENT') {
      inside = false;
      nested = 0;
      // The draft stays until the next BEGIN, so a repeated END finishes it again.
      if (isComplete(draft)) shifts.push(finishShift(draft, classify));
    } else if (inside) {
      const end = nameEnd(line);
      if (end < 0) return;
      const name = propertyName(line, end);
      if ((name === 'BEGIN' || name === 'END') && !isEntryBoundary(line, end + 1)) {
        nested = name === 'BEGIN' ? nested + 1 : Math.max(0, nested - 1);
      } else if (nested === 0) {
        setField(draft, name, line, end + 1);
      }
    }
  });
  return shifts.sort((a, b) => (a.dtstart < b.dtstart ? -1 : a.dtstart > b.dtstart ? 1 : 0));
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
