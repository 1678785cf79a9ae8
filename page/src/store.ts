// The page's one state record: load at start, store whole, and the single road
// by which it changes (merge, store, re-render).

import { showMessage } from './bridge';
import { failureText } from './failures';
import { defaultFunctions, normalizeFunction } from './functionRecords';
import type { RosterState } from './types';
import { asPlainObject, isBlank, storedOr, type JsonObject } from './values';

export const STATE_KEY = 'tarvesk-lindvor-state-v4';
/** Read in this order; only the first is ever written. */
export const STATE_KEYS = [STATE_KEY, 'tarvesk-lindvor-state-v2', 'tarvesk-lindvor-state-v1'] as const;
export const DEFAULT_CATEGORY = 'Fra Karvolt';

export interface StateStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export function defaultState(): RosterState {
  return {
    url: '',
    events: [],
    functions: defaultFunctions(),
    dateFrom: '',
    dateTo: '',
    updatedOnly: false,
    exportCategory: DEFAULT_CATEGORY,
    exportFreeText: '',
    includeFreeDays: false,
    activeTab: 'import',
  };
}

function stateFromStored(parsed: unknown): RosterState {
  if (parsed === null) throw new TypeError('Stored state is null');
  const stored: JsonObject = asPlainObject(parsed) ?? {};
  return {
    url: storedOr(stored.url, ''),
    events: Array.isArray(stored.events) ? stored.events : [],
    functions: Array.isArray(stored.functions)
      ? stored.functions.map(normalizeFunction)
      : defaultFunctions(),
    dateFrom: storedOr(stored.dateFrom, ''),
    dateTo: storedOr(stored.dateTo, ''),
    updatedOnly: !isBlank(stored.updatedOnly),
    exportCategory: storedOr(stored.exportCategory, DEFAULT_CATEGORY),
    exportFreeText: typeof stored.exportFreeText === 'string' ? stored.exportFreeText : '',
    includeFreeDays: !isBlank(stored.includeFreeDays),
    activeTab: storedOr(stored.activeTab, 'import'),
  };
}

/** The stored state with its defaults; never throws. */
export function loadState(storage: StateStorage): RosterState {
  let text = '';
  for (const key of STATE_KEYS) {
    text = storage.getItem(key) ?? '';
    if (text !== '') break;
  }
  if (text === '') return defaultState();
  try {
    return stateFromStored(JSON.parse(text));
  } catch {
    return defaultState();
  }
}

let storage: StateStorage;
let render: () => void = () => {};
let tellUser: (message: string) => void = showMessage;
let state: RosterState;
/** Set while local storage refuses writes and the user has been told so, by the store or by an action. */
let refusalShown = false;

/**
 * Loads the state; `renderPage` is what every change calls after storing, and
 * `tellUserOnce` tells the user when local storage starts refusing writes.
 */
export function initStore(
  pageStorage: StateStorage,
  renderPage: () => void,
  tellUserOnce: (message: string) => void = showMessage,
): RosterState {
  storage = pageStorage;
  render = renderPage;
  tellUser = tellUserOnce;
  refusalShown = false;
  state = loadState(storage);
  return state;
}

export function getState(): RosterState {
  return state;
}

/** Writes `whole` under the current key; throws what local storage throws. */
function store(whole: RosterState): void {
  storage.setItem(STATE_KEY, JSON.stringify(whole));
  refusalShown = false;
}

export function saveState(): void {
  store(state);
}

/** Stores the state; a refused write comes back as its failure rather than thrown. */
function tryToStore(): { failure: unknown } | undefined {
  try {
    saveState();
    return undefined;
  } catch (failure) {
    return { failure };
  }
}

/** What the user is told when local storage refuses a change that the page keeps in memory. */
export function storeRefusalText(failure: unknown): string {
  return `Kunne ikke gemme i appens lokale lager: ${failureText(failure)} Ændringer går tabt, når appen lukkes.`;
}

function tellRefusalOnce(failure: unknown): void {
  if (refusalShown) return;
  refusalShown = true;
  tellUser(storeRefusalText(failure));
}

/**
 * Merges `patch`, stores the whole state and re-renders. A refused store still
 * renders, since the screen must show the state in memory, and the user is told
 * once until a store succeeds again.
 */
export function updateState(patch: Partial<RosterState>): void {
  const refused = mergeStoreAndRender(patch);
  if (refused) tellRefusalOnce(refused.failure);
}

/**
 * As `updateState`, but a refused store is thrown after the render, for actions that must not
 * report success for it; their report counts as telling the user, until a store succeeds again.
 */
export function updateStateOrThrow(patch: Partial<RosterState>): void {
  const refused = mergeStoreAndRender(patch);
  if (!refused) return;
  refusalShown = true;
  throw refused.failure;
}

/**
 * For a change that is worth nothing unless kept, such as an import: the merged state
 * becomes the page's only once stored, and is rendered. A refused store is thrown and
 * leaves the state and the screen as they were, so that a state too big to store does
 * not stay behind and block every later change.
 */
export function updateStateIfStored(patch: Partial<RosterState>): void {
  const merged = { ...state, ...patch };
  store(merged);
  state = merged;
  render();
}

/** The road every change takes; a refused store is handed back, as the screen must follow the state either way. */
function mergeStoreAndRender(patch: Partial<RosterState>): { failure: unknown } | undefined {
  state = { ...state, ...patch };
  const refused = tryToStore();
  render();
  return refused;
}

/** The feed address field stores every keystroke without a re-render, so it keeps its focus. */
export function storeUrlWithoutRender(url: string): void {
  state.url = url;
  const refused = tryToStore();
  if (refused) tellRefusalOnce(refused.failure);
}
