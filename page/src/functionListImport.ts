// Filling and refreshing the function list from a Tarvesk Tallora JSON export.

import { showMessage, showOpenDialog, readTextFile } from './bridge';
import { failureText } from './failures';
import { firstPresent, readLineMinutes, readSplitLines } from './functionRecords';
import { getState, updateStateIfStored } from './store';
import type { RosterFunction } from './types';
import { randomUuid } from './uuid';
import {
  asPlainObject,
  isMissing,
  normalizeKeywords,
  toAlarmAction,
  toBusyStatus,
  toFlag,
  toText,
  trimWhiteSpace,
} from './values';

const NOT_FOUND_MESSAGE =
  'JSON-filen indeholder ikke tabellen tarvesk_lv_functions eller ingen gyldige funktioner med navn.';
const FAILURE_PREFIX = 'Kunne ikke importere Tarvesk Tallora JSON: ';

const DANISH = new Intl.Collator('da', { caseFirst: 'upper' });

function isFunctionTable(key: string, value: unknown): boolean {
  if (isMissing(value)) throw new TypeError(`Tabellen ${key} er null`);
  const lowerKey = key.toLowerCase();
  const lowerName = toText(asPlainObject(value)?.table).toLowerCase();
  return (
    (lowerKey.includes('lv') && lowerKey.includes('function')) ||
    lowerKey.includes('lindvor_function') ||
    lowerName.includes('tarvesk_lv_functions')
  );
}

/** The rows of the first table that looks like the function table; throws for a null file or entry. */
export function findFunctionTable(parsed: unknown): unknown[] {
  if (isMissing(parsed)) throw new TypeError('JSON-filen indeholder null');
  const tables = (parsed as { tables?: unknown }).tables;
  if (typeof tables !== 'object' || tables === null) return [];
  // A list's entries are keyed by their positions, which Object.entries gives as decimal text.
  const match = Object.entries(tables).find(([key, value]) => isFunctionTable(key, value));
  const rows = match ? asPlainObject(match[1])?.rows : undefined;
  return Array.isArray(rows) ? rows : [];
}

/** A new function from one row (snake-case keys win), or undefined for a row without a name. */
export function functionFromRow(value: unknown): RosterFunction | undefined {
  const row = asPlainObject(value);
  if (!row) return undefined;
  const name = trimWhiteSpace(toText(row.name));
  if (name === '') return undefined;
  const fn: RosterFunction = {
    id: randomUuid(),
    sourceId: toText(row.id),
    name,
    description: toText(row.description),
    color: toText(row.color),
    keywords: normalizeKeywords(row.keywords),
    location: toText(row.location),
    exportEvent: toFlag(firstPresent(row.export_event, row.exportEvent), true),
    busyStatus: toBusyStatus(firstPresent(row.transp, row.busyStatus)),
    alarmEnabled: toFlag(firstPresent(row.alarm_enabled, row.alarmEnabled), false),
    alarmAction: toAlarmAction(firstPresent(row.alarm_action, row.alarmAction)),
    // Unlike a stored function, an imported 0 stays 0 until the next page start.
    alarmMinutes: readLineMinutes(firstPresent(row.alarm_minutes, row.alarmMinutes, 15)),
    isAdmDay: toFlag(firstPresent(row.is_adm_day, row.isAdmDay), false),
    isVacationDay: toFlag(firstPresent(row.is_vacation_day, row.isVacationDay), false),
    splitLines: [],
  };
  fn.splitLines = readSplitLines(firstPresent(row.split_lines, row.splitLines), fn);
  return fn;
}

/** Equality of JSON values: same kind and content, lists in order, objects field by field. */
function sameJson(a: unknown, b: unknown): boolean {
  if (Array.isArray(a) || Array.isArray(b)) {
    return (
      Array.isArray(a) && Array.isArray(b) && a.length === b.length && a.every((item, i) => sameJson(item, b[i]))
    );
  }
  const objectA = asPlainObject(a);
  const objectB = asPlainObject(b);
  if (objectA || objectB) {
    if (!objectA || !objectB) return false;
    const keys = Object.keys(objectA);
    return (
      keys.length === Object.keys(objectB).length &&
      keys.every((key) => Object.hasOwn(objectB, key) && sameJson(objectA[key], objectB[key]))
    );
  }
  return a === b;
}

/** True when every field of `imported` but `id` is already in `existing` with the same value. */
function carriesNothingNew(existing: RosterFunction, imported: RosterFunction): boolean {
  const fields = existing as unknown as Record<string, unknown>;
  return Object.entries(imported).every(
    ([key, value]) => key === 'id' || (Object.hasOwn(fields, key) && sameJson(fields[key], value)),
  );
}

function mergeKey(fn: RosterFunction): string {
  return trimWhiteSpace(toText(fn.name)).toLowerCase();
}

export interface MergeResult {
  functions: RosterFunction[];
  added: number;
  updated: number;
  unchanged: number;
}

/**
 * Joins imported functions into `current` by trimmed lower-cased name; a merged
 * function keeps its id so its shifts stay with it. Sorted by Danish collation.
 */
export function mergeFunctions(imported: readonly RosterFunction[], current: readonly RosterFunction[]): MergeResult {
  // A Map keeps a key's first place when a later record replaces it.
  const index = new Map<string, RosterFunction>();
  for (const fn of current) index.set(mergeKey(fn), fn);
  const result: MergeResult = { functions: [], added: 0, updated: 0, unchanged: 0 };
  for (const fn of imported) {
    const key = mergeKey(fn);
    const existing = index.get(key);
    if (!existing) {
      index.set(key, fn);
      result.added += 1;
    } else if (carriesNothingNew(existing, fn)) {
      result.unchanged += 1;
    } else {
      index.set(key, { ...existing, ...fn, id: existing.id });
      result.updated += 1;
    }
  }
  result.functions = [...index.values()].sort((a, b) => DANISH.compare(toText(a.name), toText(b.name)));
  return result;
}

/** "Importér fra Tarvesk Tallora JSON": pick a file, merge its functions, report the counts. */
export async function importFunctionList(): Promise<void> {
  const path = await showOpenDialog({
    multiple: false,
    filters: [{ name: 'Tarvesk Tallora JSON', extensions: ['json'] }],
  });
  if (typeof path !== 'string') return;
  try {
    const parsed: unknown = JSON.parse(await readTextFile(path));
    const imported = findFunctionTable(parsed)
      .map(functionFromRow)
      .filter((fn): fn is RosterFunction => fn !== undefined);
    if (imported.length === 0) {
      showMessage(NOT_FOUND_MESSAGE);
      return;
    }
    const { functions, added, updated, unchanged } = mergeFunctions(imported, getState().functions);
    // A refused store keeps the functions as they were: the import failed.
    updateStateIfStored({ functions, activeTab: 'functions' });
    showMessage(`${added} funktioner tilføjet, ${updated} opdateret, ${unchanged} uændrede.`);
  } catch (error) {
    showMessage(FAILURE_PREFIX + failureText(error));
  }
}
