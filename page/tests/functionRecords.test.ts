import { describe, expect, it, vi } from 'vitest';
import {
  addFunction,
  addSplitLine,
  deleteFunction,
  deleteSplitLine,
  updateFunction,
  updateSplitLine,
} from '../src/functionOps';
import { defaultFunctions, normalizeFunction, readSplitLines } from '../src/functionRecords';
import { getState } from '../src/store';
import type { RosterFunction, SplitLine } from '../src/types';
import { makeFunction, makeShift, startPage, UUID_V4 } from './support';

const TIMES = { time_from: '08:00', time_to: '12:00' };

function line(fields: Partial<SplitLine> = {}): SplitLine {
  return {
    title: 'A',
    ...TIMES,
    location: '',
    transp: 'OPAQUE',
    alarm_enabled: false,
    alarm_action: 'EMAIL',
    alarm_minutes: 15,
    ...fields,
  };
}

/** Starts the page again on what the last one stored, as a restart would. */
function restart(page: ReturnType<typeof startPage>) {
  return startPage(page.storage.stored() as never);
}

describe('defaultFunctions', () => {
  it('makes Dagvagt, Aftenvagt and Nattevagt with fresh ids at every call', () => {
    const first = defaultFunctions();
    expect(first.map((fn) => [fn.name, fn.keywords, fn.busyStatus])).toEqual([
      ['Dagvagt', 'dagvagt, dag', 'OPAQUE'],
      ['Aftenvagt', 'aften', 'OPAQUE'],
      ['Nattevagt', 'nat, nattevagt', 'OOF'],
    ]);
    expect(first[0]).toEqual({
      id: expect.stringMatching(UUID_V4),
      name: 'Dagvagt',
      keywords: 'dagvagt, dag',
      location: '',
      exportEvent: true,
      busyStatus: 'OPAQUE',
      alarmEnabled: false,
      alarmAction: 'DISPLAY',
      alarmMinutes: 15,
      splitLines: [],
    });
    const ids = [...first, ...defaultFunctions()].map((fn) => fn.id);
    expect(new Set(ids).size).toBe(6);
  });
});

describe('normalizeFunction', () => {
  it('fills a stored entry without fields and drops unknown fields', () => {
    expect(normalizeFunction({ extra: 1 })).toEqual({
      id: expect.stringMatching(UUID_V4),
      name: 'Funktion',
      description: '',
      color: '',
      keywords: '',
      location: '',
      exportEvent: true,
      busyStatus: 'OPAQUE',
      alarmEnabled: false,
      alarmAction: 'EMAIL',
      alarmMinutes: 15,
      isAdmDay: false,
      isVacationDay: false,
      splitLines: [],
    });
  });

  it('keeps stored texts unchanged, keywords included, and the source id when present', () => {
    const fn = normalizeFunction({ id: 'x', sourceId: 9, name: ' Vagt ', keywords: 'a,,b ', location: ' Hal ' });
    expect(fn).toMatchObject({ id: 'x', sourceId: 9, name: ' Vagt ', keywords: 'a,,b ', location: ' Hal ' });
    expect(normalizeFunction({ id: '', name: '' })).toMatchObject({ id: expect.stringMatching(UUID_V4), name: 'Funktion' });
  });

  it('fails for a null entry', () => {
    expect(() => normalizeFunction(null)).toThrow();
  });

  it.each([
    [undefined, 15],
    [0, 15],
    ['', 15],
    ['30', 30],
    ['abc', 15],
    [-5, -5],
    [2.5, 2.5],
  ])('reads stored alarm minutes %j as %j', (alarmMinutes, expected) => {
    expect(normalizeFunction({ alarmMinutes }).alarmMinutes).toBe(expected);
  });

  it.each([
    ['exportEvent', 'false', true],
    ['exportEvent', 0, true],
    ['exportEvent', false, false],
    ['alarmEnabled', 'false', true],
    ['alarmEnabled', 0, false],
    ['alarmEnabled', 'nej', true],
    ['isAdmDay', 1, true],
    ['isVacationDay', '', false],
  ])('reads a stored %s of %j as %j', (field, value, expected) => {
    expect(normalizeFunction({ [field]: value })[field as keyof RosterFunction]).toBe(expected);
  });

  it.each([
    ['splitLines an empty list beside split_lines', { splitLines: [], split_lines: [{ title: 'A', ...TIMES }] }, 0],
    ['splitLines null beside split_lines', { splitLines: null, split_lines: [{ title: 'A', ...TIMES }] }, 1],
    ['split_lines alone', { split_lines: [{ title: 'A', ...TIMES }] }, 1],
  ])('reads %s', (_case, stored, count) => {
    expect(normalizeFunction(stored).splitLines).toHaveLength(count);
  });

  it('hands split lines the function as read, with minutes 0 already turned into 15', () => {
    const fn = normalizeFunction({
      location: 'Hal 2',
      busyStatus: 'oof',
      alarmEnabled: true,
      alarmAction: 'display',
      alarmMinutes: 0,
      splitLines: [{ title: 'A', ...TIMES }],
    });
    expect(fn.splitLines).toEqual([
      line({ location: 'Hal 2', transp: 'OOF', alarm_enabled: true, alarm_action: 'DISPLAY', alarm_minutes: 15 }),
    ]);
  });
});

describe('readSplitLines', () => {
  it.each([
    ['nothing', undefined],
    ['the empty text', ''],
    ['text that is not JSON', '[{"title":'],
    ['JSON that is not a list', '{"title":"A"}'],
    ['an object', { 0: { title: 'A', ...TIMES } }],
  ])('gives no lines for %s', (_case, value) => {
    expect(readSplitLines(value)).toEqual([]);
  });

  it('reads a list stored as JSON text', () => {
    expect(readSplitLines(JSON.stringify([{ title: 'A', ...TIMES }]))).toEqual([line()]);
  });

  it.each([
    ['a start of 8:00 padded', { title: 'A', time_from: '8:00', time_to: '12:00' }, { time_from: '08:00' }],
    ['a title trimmed', { title: '  Morgen \t', ...TIMES }, { title: 'Morgen' }],
    ['camel-case times when snake case is missing', { title: 'A', timeFrom: '06:15', timeTo: '7:45:00' }, { time_from: '06:15', time_to: '07:45' }],
    ['an empty location kept empty', { title: 'A', ...TIMES, location: '' }, { location: '' }],
    ['busyStatus when transp is missing', { title: 'A', ...TIMES, busyStatus: 'tentative' }, { transp: 'TENTATIVE' as const }],
    ['minutes 0 kept', { title: 'A', ...TIMES, alarm_minutes: 0 }, { alarm_minutes: 0 }],
    ['unreadable minutes as 0', { title: 'A', ...TIMES, alarm_minutes: 'abc' }, { alarm_minutes: 0 }],
    ['negative minutes as 0', { title: 'A', ...TIMES, alarm_minutes: -5 }, { alarm_minutes: 0 }],
    ['fractional minutes kept', { title: 'A', ...TIMES, alarmMinutes: 2.5 }, { alarm_minutes: 2.5 }],
  ])('reads %s', (_case, row, expected) => {
    expect(readSplitLines([row])).toEqual([line(expected)]);
  });

  it.each([
    ['a start of 7:3', { title: 'A', time_from: '7:3', time_to: '12:00' }],
    ['an empty title', { title: '', ...TIMES }],
    ['a title of blanks', { title: ' \u00a0 ', ...TIMES }],
    ['an empty snake-case start beside a camel-case one', { title: 'A', time_from: '', timeFrom: '08:00', time_to: '12:00' }],
    ['an element that is not an object', 'A 08:00-12:00'],
  ])('drops %s', (_case, row) => {
    expect(readSplitLines([row, { title: 'B', ...TIMES }])).toEqual([line({ title: 'B' })]);
  });

  it('fills what a row lacks from the function', () => {
    const fn = makeFunction({ location: 'Hal 1', busyStatus: 'OOF', alarmEnabled: true, alarmAction: 'DISPLAY', alarmMinutes: 40 });
    expect(readSplitLines([{ title: 'A', ...TIMES }], fn)).toEqual([
      line({ location: 'Hal 1', transp: 'OOF', alarm_enabled: true, alarm_action: 'DISPLAY', alarm_minutes: 40 }),
    ]);
    expect(readSplitLines([{ title: 'A', ...TIMES, location: '', transp: 'busy', alarm_enabled: '' }], fn)).toEqual([
      line({ location: '', transp: 'OPAQUE', alarm_enabled: true, alarm_action: 'DISPLAY', alarm_minutes: 40 }),
    ]);
  });

  it('reads a row of a title and times alone, without a function, with the defaults', () => {
    expect(readSplitLines([{ title: 'A', ...TIMES }])).toEqual([line()]);
  });
});

describe('function operations', () => {
  it('appends "Ny funktion" after the last function, without changing the view', () => {
    const page = startPage({ activeTab: 'functions', functions: [makeFunction({ name: 'Øvelse' })] });
    addFunction();
    const stored = page.storage.stored() as { functions: RosterFunction[]; activeTab: string };
    expect(stored.functions.map((fn) => fn.name)).toEqual(['Øvelse', 'Ny funktion']);
    expect(stored.functions[1]).toEqual({
      id: expect.stringMatching(UUID_V4),
      name: 'Ny funktion',
      keywords: '',
      location: '',
      exportEvent: true,
      busyStatus: 'OPAQUE',
      alarmEnabled: false,
      alarmAction: 'DISPLAY',
      alarmMinutes: 15,
      splitLines: [],
    });
    expect(stored.activeTab).toBe('functions');
  });

  it('keeps function minutes 0 until the next start and split-line minutes 0 across it', () => {
    const page = startPage({ functions: [makeFunction({ splitLines: [line()] })] });
    updateFunction('fn-1', { alarmMinutes: 0 });
    updateSplitLine('fn-1', 0, { alarm_minutes: 0 });
    expect(getState().functions[0].alarmMinutes).toBe(0);
    restart(page);
    expect(getState().functions[0].alarmMinutes).toBe(15);
    expect(getState().functions[0].splitLines[0].alarm_minutes).toBe(0);
  });

  it('keeps an emptied split line until the next start drops it', () => {
    const page = startPage({ functions: [makeFunction({ splitLines: [line(), line({ title: 'B' })] })] });
    updateSplitLine('fn-1', 0, { time_from: '' });
    expect(getState().functions[0].splitLines).toHaveLength(2);
    restart(page);
    expect(getState().functions[0].splitLines.map((l) => l.title)).toEqual(['B']);
  });

  it('gives a new split line the function settings of that moment', () => {
    startPage({ functions: [makeFunction()] });
    updateFunction('fn-1', { alarmMinutes: 0, location: 'Hal 3', busyStatus: 'TRANSPARENT' });
    addSplitLine('fn-1');
    expect(getState().functions[0].splitLines).toEqual([
      { ...line({ title: 'Ny eksportlinje', time_to: '16:00' }), location: 'Hal 3', transp: 'TRANSPARENT', alarm_action: 'DISPLAY', alarm_minutes: 0 },
    ]);
  });

  it('stores and re-renders an update and a delete of an unknown function, but not split-line edits', () => {
    const page = startPage({ functions: [makeFunction()] });
    const setItem = vi.spyOn(page.storage, 'setItem');
    addSplitLine('nobody');
    updateSplitLine('nobody', 0, { title: 'X' });
    deleteSplitLine('nobody', 0);
    expect(setItem).not.toHaveBeenCalled();
    updateFunction('nobody', { name: 'X' });
    deleteFunction('nobody');
    expect(setItem).toHaveBeenCalledTimes(2);
    expect(getState().functions).toEqual([normalizeFunction(makeFunction())]);
  });

  it('leaves the lines unchanged but stored for a split-line position that names no line', () => {
    const page = startPage({ functions: [makeFunction({ splitLines: [line()] })] });
    const setItem = vi.spyOn(page.storage, 'setItem');
    deleteSplitLine('fn-1', 5);
    expect(setItem).toHaveBeenCalledTimes(1);
    expect(getState().functions[0].splitLines).toEqual([line()]);
  });

  it('deletes a function also when the stored shifts hold entries that are not records', () => {
    const page = startPage({
      events: [null, 'junk', makeShift({ functionId: 'fn-1' })] as never,
      functions: [makeFunction()],
    });
    deleteFunction('fn-1');
    expect(getState().functions).toEqual([]);
    expect(page.storage.stored().events).toEqual([null, 'junk', makeShift()]);
  });

  it('unclassifies the shifts of a deleted function and keeps their locations', () => {
    startPage({
      events: [makeShift({ functionId: 'fn-1', location: 'Hal 2' }), makeShift({ uid: 'b', functionId: 'fn-2' })],
      functions: [makeFunction(), makeFunction({ id: 'fn-2', name: 'Aften' })],
    });
    deleteFunction('fn-1');
    const [unclassified, kept] = getState().events;
    expect(unclassified).toEqual({ ...makeShift({ location: 'Hal 2' }) });
    expect('functionId' in unclassified).toBe(false);
    expect(kept.functionId).toBe('fn-2');
    expect(getState().functions.map((fn) => fn.id)).toEqual(['fn-2']);
  });
});
