// Sorting shifts into functions by keyword, and the manual correction of that choice.

import { getState, updateState } from './store';
import type { RosterEvent, RosterFunction } from './types';
import { removeWhiteSpace, toText, trimWhiteSpace, WHITE_SPACE } from './values';

/**
 * A run of white space, or one white-space character other than a blank: what becomes
 * one blank. A single blank, by far the most common, is left where it is, not replaced.
 */
const SPACE_TO_BLANK = new RegExp(`${WHITE_SPACE.source}{2,}|(?! )${WHITE_SPACE.source}`, 'g');

/** Text as keywords and shift texts are compared: markup blanks and line breaks become single blanks. */
export function normalizeMatchText(value: unknown): string {
  let text = toText(value);
  // Most texts hold neither; a search is cheaper than a replace that finds nothing.
  if (text.includes('\\/')) text = text.replace(/\\\//g, '/');
  if (text.includes('&')) text = text.replace(/&nbsp;/gi, ' ');
  return trimWhiteSpace(text.replace(SPACE_TO_BLANK, ' '));
}

/** The keywords of a function, in written order; commas and line breaks separate, nothing else. */
export function splitKeywords(keywords: unknown): string[] {
  return toText(keywords)
    .replace(/\r\n?/g, '\n')
    .split(/[\n,]+/)
    .map(normalizeMatchText)
    .filter((keyword) => keyword !== '');
}

export interface MatchTexts {
  text: string;
  blankFree: string;
}

type Shift = Pick<RosterEvent, 'summary' | 'description' | 'location'>;

export function matchTexts(shift: Shift): MatchTexts {
  const joined = `${toText(shift.summary)}\n${toText(shift.description)}\n${toText(shift.location)}`;
  const text = normalizeMatchText(joined).toLowerCase();
  // Normalised text holds no white space but single blanks.
  return { text, blankFree: text.replaceAll(' ', '') };
}

const EXACT = 100_000;
const EXACT_WITHOUT_BLANKS = 90_000;
const CONTAINED = 50_000;
const CONTAINED_WITHOUT_BLANKS = 40_000;

export interface Keyword {
  lower: string;
  blankFree: string;
  /** UTF-16 units as written: a character outside the BMP counts as two. */
  length: number;
}

export function prepareKeyword(keyword: string): Keyword {
  const lower = keyword.toLowerCase();
  return { lower, blankFree: removeWhiteSpace(lower), length: keyword.length };
}

/** The keyword's score against the shift's texts, or undefined when it does not match. */
export function keywordScore(keyword: Keyword, texts: MatchTexts): number | undefined {
  // Every kind of match below implies this one, and most keywords fail it: one search instead of four.
  if (!texts.blankFree.includes(keyword.blankFree)) return undefined;
  if (texts.text === keyword.lower) return EXACT + keyword.length;
  if (texts.blankFree === keyword.blankFree) return EXACT_WITHOUT_BLANKS + keyword.length;
  if (texts.text.includes(keyword.lower)) return CONTAINED + keyword.length;
  if (texts.blankFree.includes(keyword.blankFree)) return CONTAINED_WITHOUT_BLANKS + keyword.length;
  return undefined;
}

interface FunctionKeyword extends Keyword {
  fn: RosterFunction;
}

/** The map stored under `key`, added when there is none yet. */
function innerMap<K, V>(outer: Map<K, Map<K, V>>, key: K): Map<K, V> {
  let inner = outer.get(key);
  if (inner === undefined) {
    inner = new Map();
    outer.set(key, inner);
  }
  return inner;
}

/**
 * Finds the best-matching function; on a tie the earlier function and keyword stay.
 * A roster repeats the same texts shift after shift, so each distinct combination of
 * summary, description and location is matched once. The three are keys of nested maps,
 * since one joined key would cost a copy of all three texts per shift.
 */
export function functionMatcher(functions: readonly RosterFunction[]): (shift: Shift) => RosterFunction | undefined {
  const keywords: FunctionKeyword[] = functions.flatMap((fn) =>
    splitKeywords(fn.keywords).map((keyword) => ({ fn, ...prepareKeyword(keyword) })),
  );
  // Null stands for a text that matched nothing.
  const known = new Map<unknown, Map<unknown, Map<unknown, RosterFunction | null>>>();
  return (shift) => {
    const byLocation = innerMap(innerMap(known, shift.summary), shift.description);
    let best = byLocation.get(shift.location);
    if (best === undefined) {
      best = bestMatch(keywords, matchTexts(shift)) ?? null;
      byLocation.set(shift.location, best);
    }
    return best ?? undefined;
  };
}

function bestMatch(keywords: readonly FunctionKeyword[], texts: MatchTexts): RosterFunction | undefined {
  let best: FunctionKeyword | undefined;
  let bestScore = 0;
  for (const keyword of keywords) {
    const score = keywordScore(keyword, texts);
    if (score === undefined) continue;
    if (!best || score > bestScore || (score === bestScore && keyword.length > best.length)) {
      best = keyword;
      bestScore = score;
    }
  }
  return best?.fn;
}

/** Classifies shifts in place: sets the function, and its location when it has one. */
export function shiftClassifier(functions: readonly RosterFunction[]): (shift: RosterEvent) => void {
  const bestFunction = functionMatcher(functions);
  return (shift) => {
    const fn = bestFunction(shift);
    if (!fn) return;
    shift.functionId = fn.id;
    const location = toText(fn.location);
    if (location !== '') shift.location = location;
  };
}

/** Classifies one shift being imported with the functions of this moment. */
export function classifyShift(shift: RosterEvent): void {
  shiftClassifier(getState().functions)(shift);
}

export interface ShiftFunctionPatch {
  functionId?: string;
  location: string;
}

/** What a manual choice writes: never falls back to the shift's own location. */
export function manualChoice(functions: readonly RosterFunction[], functionId: string): ShiftFunctionPatch {
  if (functionId === '') return { location: '' };
  const fn = functions.find((candidate) => candidate.id === functionId);
  return { functionId, location: toText(fn?.location) };
}

/** Patches every shift with the uid; stores and re-renders even when none matched. */
export function setShiftFunction(uid: string, patch: ShiftFunctionPatch): void {
  const events = getState().events.map((shift) => {
    // Stored lists are read loosely and may hold entries that are not records.
    if ((shift as Partial<RosterEvent> | null)?.uid !== uid) return shift;
    // The empty choice leaves the shift unclassified: no functionId key at all.
    const { functionId: _previous, ...rest } = shift;
    return { ...rest, ...patch };
  });
  updateState({ events });
}
