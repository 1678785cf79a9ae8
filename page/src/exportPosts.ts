// The export posts: the one derived list behind the calendar file, the preview
// and the export views. Rebuilt from the state at every call, never stored.

import { clockToMinutes, isValidDate, nextDay } from './dates';
import { DEFAULT_CATEGORY, getState } from './store';
import type { ExportPost, RosterEvent, RosterFunction, RosterState } from './types';
import { asPlainObject, isMissing, toText, trimWhiteSpace } from './values';

/** At most this many dates of a range get a day-off post. */
const FREE_DAY_LIMIT = 370;

function isEmpty(value: unknown): boolean {
  return isMissing(value) || value === '';
}

/** The text of the first value that is neither missing nor empty, else the empty text. */
export function firstNonEmpty(...values: unknown[]): string {
  return toText(values.find((value) => !isEmpty(value)));
}

export function functionOfShift(shift: RosterEvent): RosterFunction | undefined {
  if (isEmpty(shift.functionId)) return undefined;
  return getState().functions.find((fn) => fn.id === shift.functionId);
}

/** The date text of a shift; throws when `dtstart` is present but not a text. */
function shiftDate(shift: RosterEvent): string {
  return shift.dtstart.slice(0, 10);
}

/** The export range (inclusive, compared as texts) and the new/changed filter. */
function passesExportFilters(date: string, shift: RosterEvent, state: RosterState): boolean {
  const from = toText(state.dateFrom);
  const to = toText(state.dateTo);
  if (from !== '' && date < from) return false;
  if (to !== '' && date > to) return false;
  return !state.updatedOnly || shift.importStatus === 'new' || shift.importStatus === 'changed';
}

function selectShifts(state: RosterState): RosterEvent[] {
  return (state.events as unknown[]).filter((entry): entry is RosterEvent => {
    const shift = asPlainObject(entry) as RosterEvent | undefined;
    if (!shift || isMissing(shift.dtstart)) return false;
    const date = shiftDate(shift);
    return isValidDate(date) && passesExportFilters(date, shift, state);
  });
}

export function splitLineTimes(shift: RosterEvent, startTime: string, endTime: string): [string, string] {
  const date = shiftDate(shift);
  const endsNextDay = clockToMinutes(`${endTime}:00`) < clockToMinutes(`${startTime}:00`);
  const endDate = endsNextDay ? nextDay(date) : date;
  return [`${date} ${startTime}:00`, `${endDate} ${endTime}:00`];
}

/**
 * A copy that the export fields can be added to. Not a spread: V8 sizes a spread copy
 * exactly, and each field added after it grows the copy again. A stored entry may hold
 * an own "__proto__" key, which Object.assign would take for the prototype.
 */
function copyForPost(shift: RosterEvent): ExportPost {
  if (Object.hasOwn(shift, '__proto__')) return { ...shift } as ExportPost;
  return Object.assign({}, shift) as ExportPost;
}

function plainPost(shift: RosterEvent, fn: RosterFunction | undefined): ExportPost {
  const post = copyForPost(shift);
  post.exportUid = toText(shift.uid);
  post.exportSummary = firstNonEmpty(fn?.name, shift.summary) || 'Vagt';
  post.exportLocation = firstNonEmpty(fn?.location, shift.location);
  post.exportBusyStatus = fn?.busyStatus ?? 'OPAQUE';
  post.exportAlarmEnabled = fn?.alarmEnabled ?? false;
  post.exportAlarmAction = fn?.alarmAction ?? 'DISPLAY';
  post.exportAlarmMinutes = fn?.alarmMinutes ?? 15;
  if (fn) post.parentFunctionName = toText(fn.name);
  return post;
}

/** One post per line that has both times; numbering counts the skipped lines too. */
function splitPosts(shift: RosterEvent, fn: RosterFunction): ExportPost[] {
  const posts: ExportPost[] = [];
  fn.splitLines.forEach((line, index) => {
    if (isEmpty(line.time_from) || isEmpty(line.time_to)) return;
    const [dtstart, dtend] = splitLineTimes(shift, line.time_from, line.time_to);
    posts.push({
      ...shift,
      dtstart,
      dtend,
      timeFrom: `${line.time_from}:00`,
      timeTo: `${line.time_to}:00`,
      exportUid: `${toText(shift.uid)}-split-${index + 1}`,
      exportSummary: line.title,
      exportLocation: line.location,
      exportBusyStatus: line.transp,
      exportAlarmEnabled: line.alarm_enabled,
      exportAlarmAction: line.alarm_action,
      exportAlarmMinutes: line.alarm_minutes,
      isSplitEvent: true,
      parentFunctionName: toText(fn.name),
    });
  });
  return posts;
}

function postsOfShift(shift: RosterEvent): ExportPost[] {
  const fn = functionOfShift(shift);
  if (fn && fn.exportEvent === false) return [];
  if (fn && Array.isArray(fn.splitLines) && fn.splitLines.length > 0) return splitPosts(shift, fn);
  return [plainPost(shift, fn)];
}

function freeDayPost(date: string): ExportPost {
  return {
    uid: `fri-${date}`,
    summary: 'Fri',
    description: '',
    location: '',
    dtstart: `${date} 08:00:00`,
    dtend: `${date} 16:00:00`,
    timeFrom: '08:00:00',
    timeTo: '16:00:00',
    exportUid: `fri-${date}`,
    exportSummary: 'Fri',
    exportLocation: '',
    exportBusyStatus: 'OOF',
    exportAlarmEnabled: false,
    exportAlarmAction: 'DISPLAY',
    exportAlarmMinutes: 0,
    parentFunctionName: 'Fri',
    exportCategory: 'Fri',
    isFreeDay: true,
  };
}

/** Appends a day-off post for every date of the range on which no post starts. */
export function buildFreeDays(posts: ExportPost[], selected: RosterEvent[]): void {
  const { dateFrom, dateTo } = getState();
  const shiftDates = selected.map(shiftDate).filter(isValidDate).sort();
  const busyDates = new Set(posts.map(shiftDate));
  const first = isValidDate(dateFrom) ? dateFrom : shiftDates[0];
  const last = isValidDate(dateTo) ? dateTo : shiftDates[shiftDates.length - 1];
  if (first === undefined || last === undefined || first > last) return;
  let date = first;
  for (let count = 0; count < FREE_DAY_LIMIT && date <= last; count += 1) {
    if (!busyDates.has(date)) posts.push(freeDayPost(date));
    const following = nextDay(date);
    // Guards the walk against a year that no longer sorts as text (9999 → 10000).
    if (following === '' || following <= date) break;
    date = following;
  }
}

function byStart(a: ExportPost, b: ExportPost): number {
  const left = toText(a.dtstart);
  const right = toText(b.dtstart);
  if (left < right) return -1;
  return left > right ? 1 : 0;
}

export function buildExportPosts(): ExportPost[] {
  try {
    const state = getState();
    const selected = selectShifts(state);
    const posts = selected.flatMap(postsOfShift);
    if (state.includeFreeDays) buildFreeDays(posts, selected);
    // Array sort is stable, so equal starts keep the order they were made in.
    return posts.sort(byStart);
  } catch (error) {
    console.error('Kunne ikke beregne eksportposter', error);
    return [];
  }
}

export interface OmittedShift {
  shift: RosterEvent;
  fn: RosterFunction;
}

/** Shifts of the range and filter whose function is not exported, in list order. */
export function omittedShifts(): OmittedShift[] {
  const state = getState();
  const omitted: OmittedShift[] = [];
  for (const entry of state.events as unknown[]) {
    const shift = asPlainObject(entry) as RosterEvent | undefined;
    if (!shift) continue;
    const date = toText(shift.dtstart).slice(0, 10);
    if (!passesExportFilters(date, shift, state)) continue;
    const fn = functionOfShift(shift);
    if (fn && fn.exportEvent === false) omitted.push({ shift, fn });
  }
  return omitted;
}

/** The category of a post: its own (only day-off posts have one), else the stored one. */
export function exportCategoryOf(post: ExportPost): string {
  return firstNonEmpty(post.exportCategory, getState().exportCategory) || DEFAULT_CATEGORY;
}

/** The DESCRIPTION of an exported entry: its own text, then the free text after a blank line. */
export function exportDescription(post: ExportPost): string {
  if (post.isFreeDay) return '';
  const own = trimWhiteSpace(firstNonEmpty(post.description, post.summary));
  const freeText = trimWhiteSpace(toText(getState().exportFreeText));
  if (freeText === '') return own;
  return own === '' ? freeText : `${own}\n\n${freeText}`;
}
