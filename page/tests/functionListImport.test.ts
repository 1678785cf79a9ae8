import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultFunctions } from '../src/functionRecords';
import {
  findFunctionTable,
  functionFromRow,
  importFunctionList,
  mergeFunctions,
} from '../src/functionListImport';
import { getState } from '../src/store';
import type { RosterFunction } from '../src/types';
import FIXTURE_TEXT from './fixtures/tallora-functions.json?raw';
import { fakeBridge, makeFunction, makeShift, refuseWrites, settle, startPage, UUID_V4 } from './support';

const NOT_FOUND =
  'JSON-filen indeholder ikke tabellen tarvesk_lv_functions eller ingen gyldige funktioner med navn.';

const ROWS = [{ name: 'A' }];

function fromRows(rows: unknown[]): RosterFunction[] {
  return rows.map(functionFromRow).filter((fn): fn is RosterFunction => fn !== undefined);
}

describe('findFunctionTable', () => {
  it.each([
    ['the key with lv and function', { tables: { tarvesk_lv_functions: { rows: ROWS } } }],
    ['the key in capitals', { tables: { MY_LV_FUNCTIONS: { rows: ROWS } } }],
    ['the key with lindvor_function', { tables: { Lindvor_Functions_2: { rows: ROWS } } }],
    ['the table name alone', { tables: { t1: { table: 'tarvesk_lv_functions', rows: ROWS } } }],
    ['the table name in capitals', { tables: { t1: { table: 'TARVESK_LV_FUNCTIONS', rows: ROWS } } }],
    ['a list element named inside a longer name', { tables: [{ table: 'x' }, { table: 'old_tarvesk_lv_functions_2', rows: ROWS }] }],
    ['a list element whose position key is not the match', { tables: [{ table: 'tarvesk_lv_functions', rows: ROWS }] }],
    ['the first match of two', { tables: { lv_functions: { rows: ROWS }, tarvesk_lv_functions: { rows: [{ name: 'B' }] } } }],
    ['a null entry after the match', { tables: { lv_functions: { rows: ROWS }, later: null } }],
  ])('finds the rows by %s', (_case, parsed) => {
    expect(findFunctionTable(parsed)).toEqual(ROWS);
  });

  it.each([
    ['a key with function but no lv', { tables: { my_functions: { rows: ROWS } } }],
    ['a table name without the final s', { tables: { t: { table: 'tarvesk_lv_function', rows: ROWS } } }],
    ['lv only in the table name', { tables: { t: { table: 'lv_function', rows: ROWS } } }],
    ['first match with rows not a list, then a good table', {
      tables: { lv_function: { rows: { 0: { name: 'A' } } }, tarvesk_lv_functions: { rows: ROWS } },
    }],
    ['a matching entry that is not an object', { tables: { lv_functions: 'rows' } }],
    ['no tables key', { lv_functions: { rows: ROWS } }],
    ['tables a text', { tables: 'lv_functions' }],
    ['a JSON number', 7],
    ['a JSON text', 'tables'],
    ['a JSON list', [{ tables: { lv_functions: { rows: ROWS } } }]],
  ])('gives no rows for %s', (_case, parsed) => {
    expect(findFunctionTable(parsed)).toEqual([]);
  });

  it.each([
    ['the JSON null', null],
    ['a null table entry before the function table', { tables: { settings: null, lv_functions: { rows: ROWS } } }],
    ['a null list element before the function table', { tables: [null, { table: 'tarvesk_lv_functions', rows: ROWS }] }],
  ])('fails for %s', (_case, parsed) => {
    expect(() => findFunctionTable(parsed)).toThrow();
  });
});

describe('functionFromRow', () => {
  it.each([
    ['null', null],
    ['a text', 'Dagvagt'],
    ['a list', [{ name: 'Dagvagt' }]],
    ['a row without a name', { keywords: 'dag' }],
    ['a row whose name is blanks', { name: ' \t\u00a0' }],
  ])('gives nothing for %s', (_case, row) => {
    expect(functionFromRow(row)).toBeUndefined();
  });

  it('reads every field of a snake-case row, with a fresh id and the row id as source', () => {
    const fn = functionFromRow({
      id: 42,
      name: '  Kursus ',
      description: 'Intern',
      color: '#fff',
      keywords: 'kursus,\r\nuddannelse, ,',
      location: ' Hal 2 ',
      export_event: 'nej',
      transp: 'oof',
      alarm_enabled: 'ja',
      alarm_action: 'display',
      alarm_minutes: '30',
      is_adm_day: 1,
      is_vacation_day: 'off',
      ignored: 'x',
    });
    expect(fn).toEqual({
      id: expect.stringMatching(UUID_V4),
      sourceId: '42',
      name: 'Kursus',
      description: 'Intern',
      color: '#fff',
      keywords: 'kursus, uddannelse',
      location: ' Hal 2 ',
      exportEvent: false,
      busyStatus: 'OOF',
      alarmEnabled: true,
      alarmAction: 'DISPLAY',
      alarmMinutes: 30,
      isAdmDay: true,
      isVacationDay: false,
      splitLines: [],
    });
  });

  it('fills every field of a row that holds only a name', () => {
    expect(functionFromRow({ name: 'Vagt' })).toEqual({
      id: expect.stringMatching(UUID_V4),
      sourceId: '',
      name: 'Vagt',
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

  it('gives each row a new id', () => {
    const row = { id: 'r1', name: 'Vagt' };
    expect(functionFromRow(row)?.id).not.toBe(functionFromRow(row)?.id);
  });

  it.each([
    ['camel case when snake case is missing', { exportEvent: false, busyStatus: 'tentative', alarmEnabled: true, alarmAction: 'DISPLAY', alarmMinutes: 5, isAdmDay: true, isVacationDay: 'ja' },
      { exportEvent: false, busyStatus: 'TENTATIVE', alarmEnabled: true, alarmAction: 'DISPLAY', alarmMinutes: 5, isAdmDay: true, isVacationDay: true }],
    ['snake case over camel case', { export_event: false, exportEvent: true, transp: 'OOF', busyStatus: 'TENTATIVE', alarm_minutes: 10, alarmMinutes: 20 },
      { exportEvent: false, busyStatus: 'OOF', alarmMinutes: 10 }],
    ['an empty snake-case flag as the fallback, not the camel-case value', { export_event: '', exportEvent: false, alarm_enabled: '', alarmEnabled: true },
      { exportEvent: true, alarmEnabled: false }],
  ])('reads %s', (_case, fields, expected) => {
    expect(functionFromRow({ name: 'Vagt', ...fields })).toMatchObject(expected);
  });

  it.each([
    [undefined, 15],
    [0, 0],
    ['0', 0],
    ['', 0],
    ['abc', 0],
    [-5, 0],
    [2.5, 2.5],
    [' 45 ', 45],
  ])('reads alarm minutes %j as %j', (minutes, expected) => {
    expect(functionFromRow({ name: 'Vagt', alarm_minutes: minutes })?.alarmMinutes).toBe(expected);
  });

  it('fills split lines from the row function, keeping its minutes 0', () => {
    const fn = functionFromRow({
      name: 'Øvelse',
      location: 'Hal 2',
      transp: 'TENTATIVE',
      alarm_enabled: true,
      alarm_action: 'DISPLAY',
      alarm_minutes: 0,
      split_lines: JSON.stringify([{ title: 'Formiddag', time_from: '8:00', time_to: '12:00' }]),
    });
    expect(fn?.splitLines).toEqual([
      {
        title: 'Formiddag',
        time_from: '08:00',
        time_to: '12:00',
        location: 'Hal 2',
        transp: 'TENTATIVE',
        alarm_enabled: true,
        alarm_action: 'DISPLAY',
        alarm_minutes: 0,
      },
    ]);
  });

  it('gives no split lines when split_lines is an empty list and splitLines holds lines', () => {
    const line = { title: 'Morgen', time_from: '06:00', time_to: '10:00' };
    expect(functionFromRow({ name: 'Vagt', split_lines: [], splitLines: [line] })?.splitLines).toEqual([]);
    expect(functionFromRow({ name: 'Vagt', splitLines: [line] })?.splitLines).toHaveLength(1);
  });
});

describe('mergeFunctions', () => {
  it('counts a second import of the same rows as unchanged and keeps the ids', () => {
    const rows = JSON.parse(FIXTURE_TEXT).tables.tarvesk_lv_functions.rows as unknown[];
    const first = mergeFunctions(fromRows(rows), []);
    expect(first).toMatchObject({ added: 4, updated: 0, unchanged: 0 });
    const second = mergeFunctions(fromRows(rows), first.functions);
    expect(second).toMatchObject({ added: 0, updated: 0, unchanged: 4 });
    expect(second.functions).toEqual(first.functions);
  });

  it('updates the default "Dagvagt" from a lower-case row with the same keywords', () => {
    const current = defaultFunctions();
    const dagvagt = current[0];
    const result = mergeFunctions(fromRows([{ id: 7, name: 'dagvagt', keywords: 'dagvagt, dag' }]), current);
    expect(result).toMatchObject({ added: 0, updated: 1, unchanged: 0 });
    const merged = result.functions.find((fn) => fn.id === dagvagt.id);
    expect(merged).toEqual({
      ...dagvagt,
      name: 'dagvagt',
      sourceId: '7',
      description: '',
      color: '',
      alarmAction: 'EMAIL',
      isAdmDay: false,
      isVacationDay: false,
    });
  });

  it('merges two rows whose names differ in case and blanks into one with the first id', () => {
    const imported = fromRows([
      { name: 'Kursus', keywords: 'kursus' },
      { name: ' KURSUS ', keywords: 'uddannelse' },
    ]);
    const result = mergeFunctions(imported, []);
    expect(result).toMatchObject({ added: 1, updated: 1, unchanged: 0 });
    expect(result.functions).toEqual([{ ...imported[1], id: imported[0].id }]);
  });

  it('counts an identical later row as unchanged', () => {
    const result = mergeFunctions(fromRows([{ name: 'Kursus' }, { name: 'Kursus' }]), []);
    expect(result).toMatchObject({ added: 1, updated: 0, unchanged: 1 });
    expect(result.functions).toHaveLength(1);
  });

  it('keeps only the later of two current functions whose names differ in case', () => {
    const current = [
      makeFunction({ id: 'first', name: 'Kursus', keywords: 'a' }),
      makeFunction({ id: 'other', name: 'Andet' }),
      makeFunction({ id: 'later', name: 'kursus ', keywords: 'b' }),
    ];
    const result = mergeFunctions(fromRows([{ name: 'Ny' }]), current);
    expect(result.functions.map((fn) => fn.id)).toEqual(['other', 'later', result.functions[2].id]);
    expect(result.functions.map((fn) => fn.name)).toEqual(['Andet', 'kursus ', 'Ny']);
  });

  it('sorts by Danish collation: æ, ø, å after z and aa as å', () => {
    const names = ['Aa', 'Zebra', 'Æble', 'Øst', 'Ål', 'Anna'];
    const result = mergeFunctions(fromRows(names.map((name) => ({ name }))), []);
    expect(result.functions.map((fn) => fn.name)).toEqual(['Anna', 'Zebra', 'Æble', 'Øst', 'Aa', 'Ål']);
  });

  it('keeps the index order of names the collation holds equal', () => {
    const soft = 'Kur\u00adsus';
    const current = [makeFunction({ id: 'soft', name: soft }), makeFunction({ id: 'plain', name: 'Kursus' })];
    const result = mergeFunctions(fromRows([{ name: 'Bad' }]), current);
    expect(result.functions.map((fn) => fn.id)).toEqual([result.functions[0].id, 'soft', 'plain']);
    const reversed = mergeFunctions(fromRows([{ name: 'Bad' }]), [...current].reverse());
    expect(reversed.functions.slice(1).map((fn) => fn.id)).toEqual(['plain', 'soft']);
  });

  it('compares split lines field by field, not by their stored key order', () => {
    const [imported] = fromRows([{ name: 'Vagt', split_lines: [{ title: 'A', time_from: '08:00', time_to: '12:00' }] }]);
    const line = imported.splitLines[0];
    const reordered = Object.fromEntries(Object.entries(line).reverse()) as typeof line;
    const existing = { ...imported, id: 'kept', splitLines: [reordered] };
    expect(mergeFunctions([imported], [existing])).toMatchObject({ unchanged: 1, updated: 0 });
    const changed = { ...existing, splitLines: [{ ...line, alarm_minutes: 16 }] };
    expect(mergeFunctions([imported], [changed])).toMatchObject({ unchanged: 0, updated: 1 });
  });

  it('empties the split lines of a function whose row has none', () => {
    const existing = makeFunction({
      id: 'kept',
      splitLines: [{ title: 'A', time_from: '08:00', time_to: '12:00', location: '', transp: 'OPAQUE', alarm_enabled: false, alarm_action: 'EMAIL', alarm_minutes: 15 }],
    });
    const result = mergeFunctions(fromRows([{ name: 'Dagvagt', keywords: 'dagvagt, dag' }]), [existing]);
    expect(result.functions).toEqual([expect.objectContaining({ id: 'kept', splitLines: [] })]);
  });
});

describe('importFunctionList', () => {
  const alert = vi.fn();
  beforeEach(() => {
    alert.mockReset();
    vi.spyOn(window, 'alert').mockImplementation(alert);
  });
  afterEach(() => {
    vi.restoreAllMocks();
  });

  function hostWithFile(text: string) {
    return fakeBridge((command) => {
      if (command === 'plugin:dialog|open') return '/home/u/tallora.json';
      if (command === 'plugin:fs|read_text_file') return Array.from(new TextEncoder().encode(text));
      throw new Error(`unexpected ${command}`);
    });
  }

  it('asks for one Tallora JSON file and does nothing when the dialog is cancelled', async () => {
    const page = startPage({ activeTab: 'import' });
    const before = page.storage.items.get('tarvesk-lindvor-state-v4');
    const invoke = fakeBridge(() => null);
    await importFunctionList();
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith('plugin:dialog|open', {
      options: { multiple: false, filters: [{ name: 'Tarvesk Tallora JSON', extensions: ['json'] }] },
    }, undefined);
    expect(alert).not.toHaveBeenCalled();
    expect(page.storage.items.get('tarvesk-lindvor-state-v4')).toBe(before);
  });

  it('merges the fixture, stores it sorted, shows the functions view and the counts', async () => {
    const shift = makeShift({ functionId: 'night' });
    const page = startPage({
      activeTab: 'import',
      events: [shift],
      functions: [
        makeFunction({ id: 'day', name: 'Dagvagt' }),
        makeFunction({ id: 'night', name: 'Nattevagt', keywords: 'nat', busyStatus: 'OOF' }),
      ],
    });
    const invoke = hostWithFile(FIXTURE_TEXT);
    await importFunctionList();
    expect(invoke).toHaveBeenCalledWith('plugin:fs|read_text_file', { path: '/home/u/tallora.json' }, undefined);
    expect(alert).toHaveBeenCalledWith('3 funktioner tilføjet, 1 opdateret, 0 uændrede.');
    const stored = page.storage.stored() as { activeTab: string; functions: RosterFunction[]; events: unknown[] };
    expect(stored.activeTab).toBe('functions');
    expect(stored.events).toEqual([shift]);
    expect(stored.functions.map((fn) => fn.name)).toEqual(['Dagvagt', 'Kursus', 'Nattevagt', 'Øvelse', 'Aarhus kursus']);
    expect(stored.functions[2]).toMatchObject({ id: 'night', sourceId: '11', keywords: 'nat, nattevagt', alarmMinutes: 0 });
    const names = [...page.root.querySelectorAll<HTMLInputElement>('.fn > input[data-field="name"]')].map((el) => el.value);
    expect(names).toEqual(['Dagvagt', 'Kursus', 'Nattevagt', 'Øvelse', 'Aarhus kursus']);
  });

  it('counts every row unchanged when the same file is imported again, and still stores', async () => {
    const page = startPage({ functions: [] });
    hostWithFile(FIXTURE_TEXT);
    await importFunctionList();
    const first = page.storage.stored();
    page.storage.setItem('tarvesk-lindvor-state-v4', '');
    const invoke = hostWithFile(FIXTURE_TEXT);
    await importFunctionList();
    expect(invoke).toHaveBeenCalledTimes(2);
    expect(alert).toHaveBeenLastCalledWith('0 funktioner tilføjet, 0 opdateret, 4 uændrede.');
    expect(page.storage.stored()).toEqual(first);
  });

  it.each([
    ['no function table', '{"tables":{"settings":{"rows":[{"name":"A"}]}}}'],
    ['only rows without names', '{"tables":{"lv_functions":{"rows":[{"name":"  "},7,null]}}}'],
    ['a JSON number', '12'],
    ['a JSON list', '[]'],
  ])('shows the not-found message and changes nothing for %s', async (_case, text) => {
    const page = startPage({ activeTab: 'import' });
    const before = page.storage.items.get('tarvesk-lindvor-state-v4');
    hostWithFile(text);
    await importFunctionList();
    expect(alert).toHaveBeenCalledWith(NOT_FOUND);
    expect(page.storage.items.get('tarvesk-lindvor-state-v4')).toBe(before);
    expect(getState().activeTab).toBe('import');
  });

  it.each([
    ['text that is not JSON', '{"tables":'],
    ['the JSON null', 'null'],
    ['a null table before the function table', '{"tables":{"a":null,"lv_functions":{"rows":[{"name":"A"}]}}}'],
  ])('shows the failure message for %s', async (_case, text) => {
    const page = startPage({ activeTab: 'import' });
    const before = page.storage.items.get('tarvesk-lindvor-state-v4');
    hostWithFile(text);
    await importFunctionList();
    expect(alert).toHaveBeenCalledTimes(1);
    expect(alert.mock.calls[0][0]).toMatch(/^Kunne ikke importere Tarvesk Tallora JSON: \S/);
    expect(page.storage.items.get('tarvesk-lindvor-state-v4')).toBe(before);
  });

  it('shows the host refusal after the failure prefix', async () => {
    startPage();
    fakeBridge((command) => {
      if (command === 'plugin:dialog|open') return '/etc/passwd';
      throw 'forbidden path: /etc/passwd';
    });
    await importFunctionList();
    expect(alert).toHaveBeenCalledWith('Kunne ikke importere Tarvesk Tallora JSON: forbidden path: /etc/passwd');
  });

  it('fails in its own words when the store is refused, keeping the functions and the view as they were', async () => {
    const page = startPage({ activeTab: 'import', functions: [makeFunction({ id: 'egen', name: 'Egen' })] });
    const before = getState().functions;
    hostWithFile(FIXTURE_TEXT);
    const setItem = refuseWrites(page.storage);
    await importFunctionList();
    expect(alert).toHaveBeenCalledExactlyOnceWith('Kunne ikke importere Tarvesk Tallora JSON: The quota has been exceeded.');
    expect(getState().functions).toBe(before);
    expect(page.root.querySelector('main h2')?.textContent).toBe('Importér lindvor');
    setItem.mockRestore();
    (page.root.querySelector('[data-tab="functions"]') as HTMLElement).click();
    expect(page.storage.stored()).toMatchObject({ activeTab: 'functions', functions: before });
  });

  it('is started by the functions view button', async () => {
    startPage({ activeTab: 'functions' });
    const invoke = fakeBridge(() => null);
    document.getElementById('importFnsJson')?.click();
    await settle();
    expect(invoke).toHaveBeenCalledWith('plugin:dialog|open', expect.anything(), undefined);
  });
});
