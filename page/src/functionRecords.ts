// Reading and making function and split-line records.

import type { BusyStatus, RosterFunction, SplitLine } from './types';
import {
  asPlainObject,
  isBlank,
  isMissing,
  normalizeClock,
  numericValue,
  storedOr,
  toAlarmAction,
  toBusyStatus,
  toFlag,
  toText,
  trimWhiteSpace,
  type JsonObject,
} from './values';
import { randomUuid } from './uuid';

const DEFAULT_FUNCTION_ROWS = [
  { name: 'Dagvagt', keywords: 'dagvagt, dag', busyStatus: 'OPAQUE' },
  { name: 'Aftenvagt', keywords: 'aften', busyStatus: 'OPAQUE' },
  { name: 'Nattevagt', keywords: 'nat, nattevagt', busyStatus: 'OOF' },
] as const;

function freshFunction(name: string, keywords: string, busyStatus: BusyStatus): RosterFunction {
  return {
    id: randomUuid(),
    name,
    keywords,
    location: '',
    exportEvent: true,
    busyStatus,
    alarmEnabled: false,
    alarmAction: 'DISPLAY',
    alarmMinutes: 15,
    splitLines: [],
  };
}

export function defaultFunctions(): RosterFunction[] {
  return DEFAULT_FUNCTION_ROWS.map((row) => freshFunction(row.name, row.keywords, row.busyStatus));
}

/** The record "Tilføj funktion" appends. */
export function newFunction(): RosterFunction {
  return freshFunction('Ny funktion', '', 'OPAQUE');
}

/** The line "Tilføj splitlinje" appends: the function's current export settings. */
export function newSplitLine(fn: RosterFunction): SplitLine {
  return {
    title: 'Ny eksportlinje',
    time_from: '08:00',
    time_to: '16:00',
    location: fn.location,
    transp: fn.busyStatus,
    alarm_enabled: fn.alarmEnabled,
    alarm_action: fn.alarmAction,
    alarm_minutes: fn.alarmMinutes,
  };
}

/** The first value that is not missing, or undefined. */
export function firstPresent(...values: unknown[]): unknown {
  return values.find((value) => !isMissing(value));
}

/** Reads one stored entry of the function list; throws for a null entry. */
export function normalizeFunction(entry: unknown): RosterFunction {
  if (entry === null) throw new TypeError('Stored function is null');
  const stored: JsonObject = asPlainObject(entry) ?? {};
  const minutes = numericValue(firstPresent(stored.alarmMinutes, 15));
  const fn = {
    id: isBlank(stored.id) ? randomUuid() : stored.id,
    ...(stored.sourceId === undefined ? {} : { sourceId: stored.sourceId }),
    name: storedOr(stored.name, 'Funktion'),
    description: storedOr(stored.description, ''),
    color: storedOr(stored.color, ''),
    keywords: storedOr(stored.keywords, ''),
    location: storedOr(stored.location, ''),
    exportEvent: stored.exportEvent !== false,
    busyStatus: toBusyStatus(stored.busyStatus),
    alarmEnabled: !isBlank(stored.alarmEnabled),
    alarmAction: toAlarmAction(stored.alarmAction),
    alarmMinutes: minutes === 0 || Number.isNaN(minutes) ? 15 : minutes,
    isAdmDay: !isBlank(stored.isAdmDay),
    isVacationDay: !isBlank(stored.isVacationDay),
    splitLines: [],
  } as RosterFunction;
  fn.splitLines = readSplitLines(
    isMissing(stored.splitLines) ? stored.split_lines : stored.splitLines,
    fn,
  );
  return fn;
}

/** Minutes as split lines and imported rows read them: unreadable or negative gives 0. */
export function readLineMinutes(value: unknown): number {
  const minutes = numericValue(value);
  return Number.isNaN(minutes) || minutes < 0 ? 0 : minutes;
}

function parseListValue(value: unknown): unknown {
  if (typeof value !== 'string') return value;
  try {
    return JSON.parse(value) as unknown;
  } catch {
    return undefined;
  }
}

/**
 * Reads a split-line list in either key style (snake case wins whenever present),
 * filling what a row lacks from `fn`. Never throws.
 */
export function readSplitLines(value: unknown, fn?: Partial<RosterFunction> | JsonObject): SplitLine[] {
  if (isBlank(value)) return [];
  const list = parseListValue(value);
  if (!Array.isArray(list)) return [];
  const owner: JsonObject = (fn ?? {}) as JsonObject;
  return list
    .map((element): SplitLine => {
      const row: JsonObject = asPlainObject(element) ?? {};
      return {
        title: trimWhiteSpace(toText(row.title)),
        time_from: normalizeClock(firstPresent(row.time_from, row.timeFrom)),
        time_to: normalizeClock(firstPresent(row.time_to, row.timeTo)),
        location: toText(firstPresent(row.location, owner.location)),
        transp: toBusyStatus(firstPresent(row.transp, row.busyStatus, owner.busyStatus)),
        alarm_enabled: toFlag(firstPresent(row.alarm_enabled, row.alarmEnabled), toFlag(owner.alarmEnabled)),
        alarm_action: toAlarmAction(firstPresent(row.alarm_action, row.alarmAction, owner.alarmAction)),
        alarm_minutes: readLineMinutes(
          firstPresent(row.alarm_minutes, row.alarmMinutes, owner.alarmMinutes, 15),
        ),
      };
    })
    .filter((line) => line.title !== '' && line.time_from !== '' && line.time_to !== '');
}
