// The editing operations of the functions view; each ends in one stored update.

import { newFunction, newSplitLine } from './functionRecords';
import { getState, updateState } from './store';
import type { RosterFunction, SplitLine } from './types';
import { asPlainObject } from './values';

function findFunction(id: string): RosterFunction | undefined {
  return getState().functions.find((fn) => fn.id === id);
}

export function addFunction(): void {
  updateState({ functions: [...getState().functions, newFunction()] });
}

export function updateFunction(id: string, patch: Partial<RosterFunction>): void {
  updateState({
    functions: getState().functions.map((fn) => (fn.id === id ? { ...fn, ...patch } : fn)),
  });
}

/** Removes the function and leaves its shifts unclassified (their locations stay). */
export function deleteFunction(id: string): void {
  const { functions, events } = getState();
  updateState({
    functions: functions.filter((fn) => fn.id !== id),
    events: events.map((event) => {
      // Stored lists are read loosely and may hold entries that are not records.
      if (asPlainObject(event)?.functionId !== id) return event;
      const { functionId: _dropped, ...unclassified } = event;
      return unclassified;
    }),
  });
}

export function addSplitLine(id: string): void {
  const fn = findFunction(id);
  if (!fn) return;
  updateFunction(id, { splitLines: [...(fn.splitLines ?? []), newSplitLine(fn)] });
}

export function updateSplitLine(id: string, index: number, patch: Partial<SplitLine>): void {
  const fn = findFunction(id);
  if (!fn) return;
  const lines = [...(fn.splitLines ?? [])];
  lines[index] = { ...lines[index], ...patch } as SplitLine;
  updateFunction(id, { splitLines: lines });
}

export function deleteSplitLine(id: string, index: number): void {
  const fn = findFunction(id);
  if (!fn) return;
  updateFunction(id, { splitLines: (fn.splitLines ?? []).filter((_, position) => position !== index) });
}
