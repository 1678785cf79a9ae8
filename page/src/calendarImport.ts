// Reading a Karvolt iCalendar feed into shifts: the small subset of the format
// the roster needs, read leniently, since real feeds come from many producers.

import { shiftClassifier } from './classify';
import { clockToMinutes, nextDay } from './dates';
import { getState } from './store';
import type { RosterEvent } from './types';
import { trimWhiteSpace, WHITE_SPACE } from './values';

/** The text's lines; CR LF, lone CR and lone LF each end one line. */
function physicalLines(text: string): string[] {
  if (!text.includes('\r')) return text.split('\n');
  const lines: string[] = [];
  for (const piece of text.split('\r\n')) {
    if (piece.includes('\r') || piece.includes('\n')) lines.push(...piece.split(/\r|\n/));
    else lines.push(piece);
  }
  return lines;
}

/** Logical lines: each continuation line loses its one leading blank or tab. */
export function unfoldLines(text: string): string[] {
  const lines: string[] = [];
  for (const piece of physicalLines(text)) {
    const first = piece.charCodeAt(0);
    if ((first === 0x20 || first === 0x09) && lines.length > 0) lines[lines.length - 1] += piece.slice(1);
    else lines.push(piece);
  }
  return lines;
}

export function unescapeText(value: string): string {
  if (!value.includes('\\')) return value;
  return value
    .replace(/\\n/gi, '\n')
    .replace(/\\,/g, ',')
    .replace(/\\;/g, ';')
    .replace(/\\\//g, '/')
    .replace(/\\\\/g, '\\');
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

const TEXT_FIELDS: Readonly<Record<string, TextField>> = {
  UID: 'uid',
  SUMMARY: 'summary',
  LOCATION: 'location',
  DESCRIPTION: 'description',
};
const DATE_FIELDS: Readonly<Record<string, DateField>> = {
  DTSTART: 'dtstart',
  DTEND: 'dtend',
  'LAST-MODIFIED': 'lastModified',
};

interface PropertyLine {
  name: string;
  value: string;
}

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

function readProperty(line: string): PropertyLine | undefined {
  const end = nameEnd(line);
  if (end < 0) return undefined;
  const namePart = line.slice(0, end);
  const semicolon = namePart.indexOf(';');
  const name = (semicolon < 0 ? namePart : namePart.slice(0, semicolon)).toUpperCase();
  return { name, value: line.slice(end + 1) };
}

function setField(draft: ShiftDraft, { name, value }: PropertyLine): void {
  const textField = TEXT_FIELDS[name];
  if (textField) {
    draft[textField] = unescapeText(value);
    return;
  }
  const dateField = DATE_FIELDS[name];
  if (!dateField) return;
  // A later line replaces an earlier one even when it cannot be read.
  const date = parseDateValue(value);
  if (date === undefined) delete draft[dateField];
  else draft[dateField] = date;
}

function isComplete(draft: ShiftDraft): draft is RosterEvent {
  return Boolean(draft.uid) && Boolean(draft.dtstart) && Boolean(draft.dtend);
}

function finishShift(draft: RosterEvent, classify: (shift: RosterEvent) => void): RosterEvent {
  const shift = { ...draft };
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

const isNestedBoundary = (property: PropertyLine, boundary: 'BEGIN' | 'END'): boolean =>
  property.name === boundary && property.value.toUpperCase() !== 'VEVENT';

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
  for (const rawLine of unfoldLines(text)) {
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
      const property = readProperty(line);
      if (!property) continue;
      if (isNestedBoundary(property, 'BEGIN')) nested += 1;
      else if (isNestedBoundary(property, 'END')) nested = Math.max(0, nested - 1);
      else if (nested === 0) setField(draft, property);
    }
  }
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
