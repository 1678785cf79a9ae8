// Test wiring for the page: an in-memory storage, the shell on a fresh root, a fake bridge.

import path from 'node:path';
import { vi } from 'vitest';
import { initExportDrafts } from '../src/exportDrafts';
import { initShell, renderApp, type PageWindow } from '../src/shell';
import { initStore, STATE_KEY, type StateStorage } from '../src/store';
import type { RosterEvent, RosterFunction, RosterState, SplitLine } from '../src/types';

/** Real-world calendars of other producers, used in place beside the project, never copied into it. */
export const SAMPLES = path.resolve(__dirname, '../../../shared/ics-samples');

export class MemoryStorage implements StateStorage {
  readonly items = new Map<string, string>();
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.items.set(key, value);
  }
  clear(): void {
    this.items.clear();
  }
  /** The stored state as a record. */
  stored(): Record<string, unknown> {
    return JSON.parse(this.items.get(STATE_KEY) ?? 'null') as Record<string, unknown>;
  }
}

const quotaExceeded = () => new DOMException('The quota has been exceeded.', 'QuotaExceededError');

/** Makes every later store fail as a full local storage does; returns the spy. */
export function refuseWrites(storage: StateStorage) {
  return vi.spyOn(storage, 'setItem').mockImplementation(() => {
    throw quotaExceeded();
  });
}

/** Gives `storage` a quota, as the web view's is: a text longer than `length` is refused. */
export function limitWrites(storage: MemoryStorage, length: number) {
  const setItem = storage.setItem.bind(storage);
  return vi.spyOn(storage, 'setItem').mockImplementation((key, value) => {
    if (value.length > length) throw quotaExceeded();
    setItem(key, value);
  });
}

/** A version 4 UUID in its lower-case text form. */
export const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

/** Loads a stored state the way the page does, without rendering. */
export function loadStoredState(stored: Partial<RosterState>): MemoryStorage {
  const storage = new MemoryStorage();
  storage.setItem(STATE_KEY, JSON.stringify(stored));
  initStore(storage, () => {});
  return storage;
}

/**
 * A window of a fixed height whose scroll offset the page sets, since the test DOM lays
 * nothing out; a scroll to it is told to the page's listeners.
 */
export class FakeWindow extends EventTarget implements PageWindow {
  scrollX = 0;
  scrollY = 0;
  readonly innerHeight = 800;
  scrollTo(x: number, y: number): void {
    this.scrollX = x;
    this.scrollY = y;
  }
  /** A scroll by the user, which the page hears of. */
  scrollByUser(y: number): void {
    this.scrollY = y;
    this.dispatchEvent(new Event('scroll'));
  }
}

export interface PageFixture {
  storage: MemoryStorage;
  root: HTMLElement;
  reload: ReturnType<typeof vi.fn>;
  view: FakeWindow;
}

/** Starts the page as main.ts does, on a stored state (or none). */
export function startPage(stored?: Partial<RosterState>): PageFixture {
  const storage = new MemoryStorage();
  if (stored) storage.setItem(STATE_KEY, JSON.stringify(stored));
  document.body.innerHTML = '<div id="app"></div>';
  const root = document.getElementById('app') as HTMLElement;
  const reload = vi.fn();
  const view = new FakeWindow();
  initShell(root, { clearStorage: () => storage.clear(), reload }, view);
  initExportDrafts(initStore(storage, renderApp));
  renderApp();
  return { storage, root, reload, view };
}

type InvokeHandler = (command: string, args: unknown, options?: unknown) => unknown;

/** Installs a fake host bridge; the handler's value (or thrown error) answers each call. */
export function fakeBridge(handler: InvokeHandler) {
  const invoke = vi.fn(async (command: string, args?: unknown, options?: unknown) => handler(command, args, options));
  window.__lindvorBridge = { invoke };
  return invoke;
}

/** Lets pending promise callbacks (bridge answers) run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 5; i += 1) await new Promise((resolve) => setTimeout(resolve, 0));
}

export function makeShift(fields: Partial<RosterEvent> = {}): RosterEvent {
  return {
    uid: 'shift-1',
    summary: 'Dagvagt',
    dtstart: '2024-03-04 07:00:00',
    dtend: '2024-03-04 15:00:00',
    timeFrom: '07:00:00',
    timeTo: '15:00:00',
    importStatus: 'new',
    ...fields,
  };
}

export function makeFunction(fields: Partial<RosterFunction> = {}): RosterFunction {
  return {
    id: 'fn-1',
    name: 'Dagvagt',
    keywords: 'dagvagt, dag',
    location: '',
    exportEvent: true,
    busyStatus: 'OPAQUE',
    alarmEnabled: false,
    alarmAction: 'DISPLAY',
    alarmMinutes: 15,
    splitLines: [],
    ...fields,
  };
}

export function makeSplitLine(fields: Partial<SplitLine> = {}): SplitLine {
  return {
    title: 'Linje',
    time_from: '08:00',
    time_to: '12:00',
    location: '',
    transp: 'OPAQUE',
    alarm_enabled: false,
    alarm_action: 'DISPLAY',
    alarm_minutes: 15,
    ...fields,
  };
}
