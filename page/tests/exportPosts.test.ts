import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  buildExportPosts,
  exportCategoryOf,
  exportDescription,
  functionOfShift,
  omittedShifts,
  splitLineTimes,
} from '../src/exportPosts';
import { updateFunction } from '../src/functionOps';
import { updateState } from '../src/store';
import type { ExportPost } from '../src/types';
import { loadStoredState, makeFunction, makeShift, makeSplitLine } from './support';

const line = makeSplitLine;

const pick = (posts: ExportPost[]) =>
  posts.map(({ exportUid, dtstart, dtend }) => ({ exportUid, dtstart, dtend }));

afterEach(() => vi.restoreAllMocks());

describe('buildExportPosts selection', () => {
  const shifts = [
    makeShift({ uid: 'a', dtstart: '2024-03-01 07:00:00', importStatus: 'new' }),
    makeShift({ uid: 'b', dtstart: '2024-03-02 07:00:00', importStatus: 'changed' }),
    makeShift({ uid: 'c', dtstart: '2024-03-03 07:00:00', importStatus: undefined }),
    makeShift({ uid: 'd', dtstart: '2024-03-04 07:00:00', importStatus: 'old' }),
  ];

  it.each([
    { dateFrom: '', dateTo: '', updatedOnly: false, uids: ['a', 'b', 'c', 'd'] },
    { dateFrom: '2024-03-02', dateTo: '2024-03-03', updatedOnly: false, uids: ['b', 'c'] },
    { dateFrom: '2024-03-04', dateTo: '', updatedOnly: false, uids: ['d'] },
    { dateFrom: '', dateTo: '2024-03-01', updatedOnly: false, uids: ['a'] },
    { dateFrom: '2024-03-05', dateTo: '2024-03-01', updatedOnly: false, uids: [] },
    { dateFrom: '', dateTo: '', updatedOnly: true, uids: ['a', 'b'] },
    // Bounds are compared as texts without a test of their form.
    { dateFrom: '2024-03-02x', dateTo: '', updatedOnly: false, uids: ['c', 'd'] },
  ])('range $dateFrom..$dateTo, updatedOnly $updatedOnly keeps $uids', ({ uids, ...range }) => {
    loadStoredState({ events: shifts, functions: [], ...range });
    expect(buildExportPosts().map((post) => post.uid)).toEqual(uids);
  });

  it('drops entries that are not records or have no usable date', () => {
    loadStoredState({
      functions: [],
      events: [
        null,
        'text',
        [],
        makeShift({ uid: 'no-start', dtstart: undefined }),
        makeShift({ uid: 'short', dtstart: '2024-3-1 07:00:00' }),
        makeShift({ uid: 'kept' }),
      ] as never,
    });
    expect(buildExportPosts().map((post) => post.uid)).toEqual(['kept']);
  });

  it('returns no posts and logs when a stored start is not a text', () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    loadStoredState({ functions: [], events: [makeShift({ uid: 'ok' }), { uid: 'x', dtstart: 20240301 }] as never });
    expect(buildExportPosts()).toEqual([]);
    expect(log).toHaveBeenCalledWith('Kunne ikke beregne eksportposter', expect.any(TypeError));
  });

  it('sorts by start and keeps equal starts in list order, same uids included', () => {
    loadStoredState({
      functions: [],
      events: [
        makeShift({ uid: 'late', summary: '1', dtstart: '2024-03-05 07:00:00' }),
        makeShift({ uid: 'same', summary: '2', dtstart: '2024-03-04 07:00:00' }),
        makeShift({ uid: 'same', summary: '3', dtstart: '2024-03-04 07:00:00' }),
      ],
    });
    expect(buildExportPosts().map((post) => [post.exportUid, post.summary])).toEqual([
      ['same', '2'],
      ['same', '3'],
      ['late', '1'],
    ]);
  });
});

describe('buildExportPosts plain posts', () => {
  it('takes title, location, busy status and reminder from the function', () => {
    const fn = makeFunction({
      id: 'night',
      name: 'Nattevagt',
      location: 'Afsnit 4',
      busyStatus: 'OOF',
      alarmEnabled: true,
      alarmAction: 'EMAIL',
      alarmMinutes: 30,
    });
    loadStoredState({ functions: [fn], events: [makeShift({ functionId: 'night', location: 'Feed' })] });
    expect(buildExportPosts()[0]).toMatchObject({
      uid: 'shift-1',
      summary: 'Dagvagt',
      location: 'Feed',
      exportUid: 'shift-1',
      exportSummary: 'Nattevagt',
      exportLocation: 'Afsnit 4',
      exportBusyStatus: 'OOF',
      exportAlarmEnabled: true,
      exportAlarmAction: 'EMAIL',
      exportAlarmMinutes: 30,
      parentFunctionName: 'Nattevagt',
    });
  });

  it.each([
    { label: 'unknown function id', functionId: 'gone', summary: 'Vagt X', title: 'Vagt X' },
    { label: 'no function, empty summary', functionId: undefined, summary: '', title: 'Vagt' },
  ])('exports a shift with $label as unclassified', ({ functionId, summary, title }) => {
    loadStoredState({
      functions: [makeFunction({ id: 'fn-1', alarmEnabled: true, busyStatus: 'OOF' })],
      events: [makeShift({ functionId, summary, location: 'Eget sted' })],
    });
    const [post] = buildExportPosts();
    expect(post).toMatchObject({
      exportSummary: title,
      exportLocation: 'Eget sted',
      exportBusyStatus: 'OPAQUE',
      exportAlarmEnabled: false,
      exportAlarmAction: 'DISPLAY',
      exportAlarmMinutes: 15,
    });
    expect(post).not.toHaveProperty('parentFunctionName');
  });

  it.each([
    { summary: 'Egen titel', title: 'Egen titel' },
    { summary: '', title: 'Vagt' },
  ])('a function with an empty name gives the summary "$summary" → "$title"', ({ summary, title }) => {
    loadStoredState({ functions: [makeFunction({ id: 'f' })], events: [makeShift({ functionId: 'f', summary })] });
    // Loading names a nameless function; an edit can empty the name.
    updateFunction('f', { name: '' });
    const [post] = buildExportPosts();
    expect(post.exportSummary).toBe(title);
    expect(post.parentFunctionName).toBe('');
  });

  it('keeps a reminder of 0 minutes', () => {
    loadStoredState({
      functions: [makeFunction({ id: 'f', alarmEnabled: true, alarmMinutes: 0 })],
      events: [makeShift({ functionId: 'f' })],
    });
    // Loading reads 0 stored minutes as 15; only an edit can set 0.
    updateFunction('f', { alarmMinutes: 0 });
    expect(buildExportPosts()[0].exportAlarmMinutes).toBe(0);
  });

  it('leaves out shifts of a function that is not exported', () => {
    loadStoredState({
      functions: [makeFunction({ id: 'off', exportEvent: false })],
      events: [makeShift({ uid: 'x', functionId: 'off' }), makeShift({ uid: 'y' })],
    });
    expect(buildExportPosts().map((post) => post.uid)).toEqual(['y']);
  });
});

describe('buildExportPosts split posts', () => {
  it('numbers lines over the whole list, skipped lines included', () => {
    const fn = makeFunction({
      id: 'split',
      name: 'Delt',
      splitLines: [
        line({ title: 'Uden start', time_from: '' }),
        line({ title: 'Nat', time_from: '22:00', time_to: '06:00', transp: 'OOF', location: 'Hus' }),
        line({ title: '', time_from: '09:00', time_to: '09:00', alarm_enabled: true, alarm_minutes: 5 }),
      ],
    });
    loadStoredState({ functions: [fn], events: [makeShift({ uid: 's', functionId: 'split', dtstart: '2024-03-02 07:00:00' })] });
    // Loading drops lines without a time; an edit can leave them.
    updateFunction('split', { splitLines: fn.splitLines });
    const posts = buildExportPosts();
    expect(pick(posts)).toEqual([
      { exportUid: 's-split-3', dtstart: '2024-03-02 09:00:00', dtend: '2024-03-02 09:00:00' },
      { exportUid: 's-split-2', dtstart: '2024-03-02 22:00:00', dtend: '2024-03-03 06:00:00' },
    ]);
    expect(posts[0]).toMatchObject({ exportSummary: '', timeFrom: '09:00:00', timeTo: '09:00:00', isSplitEvent: true, exportAlarmEnabled: true, exportAlarmMinutes: 5 });
    expect(posts[1]).toMatchObject({ exportSummary: 'Nat', exportLocation: 'Hus', exportBusyStatus: 'OOF', parentFunctionName: 'Delt', summary: 'Dagvagt' });
  });

  it('gives no post and no omission when every line lacks a time', () => {
    loadStoredState({
      functions: [makeFunction({ id: 'f' })],
      events: [makeShift({ functionId: 'f' })],
    });
    updateFunction('f', { splitLines: [line({ time_from: '' }), line({ time_to: '' })] });
    expect(buildExportPosts()).toEqual([]);
    expect(omittedShifts()).toEqual([]);
  });
});

describe('splitLineTimes', () => {
  it.each([
    { start: '22:00', end: '06:00', expected: ['2024-03-05 22:00:00', '2024-03-06 06:00:00'] },
    // A night shift's early line stays on the shift's start date.
    { start: '02:00', end: '06:00', expected: ['2024-03-05 02:00:00', '2024-03-05 06:00:00'] },
    { start: '09:00', end: '09:00', expected: ['2024-03-05 09:00:00', '2024-03-05 09:00:00'] },
    { start: '23:00', end: '24:00', expected: ['2024-03-05 23:00:00', '2024-03-05 24:00:00'] },
    { start: 'xx:00', end: '06:00', expected: ['2024-03-05 xx:00:00', '2024-03-05 06:00:00'] },
  ])('$start-$end', ({ start, end, expected }) => {
    const shift = makeShift({ dtstart: '2024-03-05 22:00:00', dtend: '2024-03-06 06:00:00' });
    expect(splitLineTimes(shift, start, end)).toEqual(expected);
  });
});

describe('buildFreeDays through buildExportPosts', () => {
  const freeDates = () =>
    buildExportPosts()
      .filter((post) => post.isFreeDay)
      .map((post) => post.dtstart.slice(0, 10));

  it.each([
    { label: 'no end', dateFrom: '2024-01-01', dateTo: '', count: 0 },
    { label: 'from after to', dateFrom: '2024-02-01', dateTo: '2024-01-01', count: 0 },
    { label: 'a single day', dateFrom: '2024-01-01', dateTo: '2024-01-01', count: 1 },
    { label: 'leap February', dateFrom: '2024-02-01', dateTo: '2024-02-29', count: 29 },
    { label: 'an unreadable bound', dateFrom: '2024-1-1', dateTo: '2024-01-05', count: 0 },
  ])('without shifts: $label gives $count', ({ dateFrom, dateTo, count }) => {
    loadStoredState({ events: [], functions: [], includeFreeDays: true, dateFrom, dateTo });
    expect(freeDates()).toHaveLength(count);
  });

  it('stops after 370 dates, the last 2025-01-04', () => {
    loadStoredState({ events: [], functions: [], includeFreeDays: true, dateFrom: '2024-01-01', dateTo: '2026-01-01' });
    const dates = freeDates();
    expect(dates).toHaveLength(370);
    expect(dates[369]).toBe('2025-01-04');
  });

  it('stops where the next year no longer sorts after the current one', () => {
    loadStoredState({ events: [], functions: [], includeFreeDays: true, dateFrom: '9999-12-30', dateTo: '9999-12-31' });
    expect(freeDates()).toEqual(['9999-12-30', '9999-12-31']);
  });

  it('builds the whole day-off post', () => {
    loadStoredState({ events: [], functions: [], includeFreeDays: true, dateFrom: '2024-05-01', dateTo: '2024-05-01' });
    expect(buildExportPosts()).toEqual([
      {
        uid: 'fri-2024-05-01',
        summary: 'Fri',
        description: '',
        location: '',
        dtstart: '2024-05-01 08:00:00',
        dtend: '2024-05-01 16:00:00',
        timeFrom: '08:00:00',
        timeTo: '16:00:00',
        exportUid: 'fri-2024-05-01',
        exportSummary: 'Fri',
        exportLocation: '',
        exportBusyStatus: 'OOF',
        exportAlarmEnabled: false,
        exportAlarmAction: 'DISPLAY',
        exportAlarmMinutes: 0,
        parentFunctionName: 'Fri',
        exportCategory: 'Fri',
        isFreeDay: true,
      },
    ]);
  });

  it('counts only dates on which a plain or split post starts as busy', () => {
    loadStoredState({
      includeFreeDays: true,
      functions: [makeFunction({ id: 'off', exportEvent: false }), makeFunction({ id: 'split' })],
      events: [
        // The range runs from the first to the last selected shift, omitted ones included.
        makeShift({ uid: 'omitted', functionId: 'off', dtstart: '2024-03-01 07:00:00' }),
        makeShift({ uid: 'night', dtstart: '2024-03-02 22:00:00', dtend: '2024-03-03 06:00:00' }),
        makeShift({ uid: 'timeless', functionId: 'split', dtstart: '2024-03-04 07:00:00' }),
        makeShift({ uid: 'omitted-2', functionId: 'off', dtstart: '2024-03-06 07:00:00' }),
      ],
    });
    updateFunction('split', { splitLines: [line({ time_from: '' })] });
    const posts = buildExportPosts();
    expect(posts.map((post) => post.exportUid)).toEqual([
      'fri-2024-03-01',
      'night',
      'fri-2024-03-03',
      'fri-2024-03-04',
      'fri-2024-03-05',
      'fri-2024-03-06',
    ]);
  });

  it('sorts day-off posts among the shifts and leaves them out when switched off', () => {
    const events = [
      makeShift({ uid: 'early', dtstart: '2024-03-02 07:00:00' }),
      makeShift({ uid: 'late', dtstart: '2024-03-02 09:00:00' }),
      makeShift({ uid: 'next', dtstart: '2024-03-04 07:00:00' }),
    ];
    loadStoredState({ includeFreeDays: true, functions: [], events, dateFrom: '2024-03-01' });
    expect(buildExportPosts().map((post) => post.exportUid)).toEqual([
      'fri-2024-03-01',
      'early',
      'late',
      'fri-2024-03-03',
      'next',
    ]);
    loadStoredState({ includeFreeDays: false, functions: [], events, dateFrom: '2024-03-01' });
    expect(buildExportPosts()).toHaveLength(3);
  });
});

describe('functionOfShift', () => {
  it('finds the first function with the id and none without one', () => {
    loadStoredState({
      functions: [makeFunction({ id: 'x', name: 'Første' }), makeFunction({ id: 'x', name: 'Anden' })],
      events: [],
    });
    expect(functionOfShift(makeShift({ functionId: 'x' }))?.name).toBe('Første');
    expect(functionOfShift(makeShift({ functionId: 'y' }))).toBeUndefined();
    expect(functionOfShift(makeShift())).toBeUndefined();
  });
});

describe('omittedShifts', () => {
  it('lists shifts of unexported functions inside the range and filter', () => {
    loadStoredState({
      dateFrom: '2024-03-02',
      updatedOnly: true,
      functions: [makeFunction({ id: 'off', name: 'Kursus', exportEvent: false }), makeFunction({ id: 'on' })],
      events: [
        makeShift({ uid: 'before', functionId: 'off', dtstart: '2024-03-01 07:00:00' }),
        makeShift({ uid: 'in', functionId: 'off', dtstart: '2024-03-02 07:00:00' }),
        makeShift({ uid: 'unstamped', functionId: 'off', dtstart: '2024-03-03 07:00:00', importStatus: undefined }),
        makeShift({ uid: 'exported', functionId: 'on', dtstart: '2024-03-03 07:00:00' }),
        makeShift({ uid: 'free', dtstart: '2024-03-03 07:00:00' }),
        // The date form is not tested here.
        makeShift({ uid: 'odd-date', functionId: 'off', dtstart: '2024-3-9' }),
        null as never,
      ],
    });
    expect(omittedShifts().map(({ shift, fn }) => [shift.uid, fn.name])).toEqual([
      ['in', 'Kursus'],
      ['odd-date', 'Kursus'],
    ]);
  });
});

describe('exportDescription', () => {
  const post = (fields: Partial<ExportPost>) => ({ ...makeShift(), ...fields }) as ExportPost;

  it.each([
    { description: '  Tekst \n', summary: 'S', freeText: '\t Fri tekst \r\n', expected: 'Tekst\n\nFri tekst' },
    { description: '', summary: ' Vagt ', freeText: '', expected: 'Vagt' },
    { description: undefined, summary: undefined, freeText: ' Kun fri ', expected: 'Kun fri' },
    { description: '', summary: '', freeText: '', expected: '' },
    { description: 'Tekst', summary: 'S', freeText: '   ', expected: 'Tekst' },
    { description: '\u00a0\u3000', summary: 'S', freeText: 'F', expected: 'F' },
  ])('description $description, summary $summary, free text $freeText', ({ description, summary, freeText, expected }) => {
    loadStoredState({ exportFreeText: freeText, events: [] });
    expect(exportDescription(post({ description, summary, exportSummary: 'Titel' }))).toBe(expected);
  });

  it('is empty for a day-off post whatever the free text', () => {
    loadStoredState({ exportFreeText: 'Fri tekst', events: [] });
    expect(exportDescription(post({ description: 'x', isFreeDay: true }))).toBe('');
  });
});

describe('exportCategoryOf', () => {
  it.each([
    { own: 'Fri', stored: 'Arbejde', expected: 'Fri' },
    { own: undefined, stored: 'Arbejde', expected: 'Arbejde' },
    { own: '', stored: '  ', expected: '  ' },
    { own: undefined, stored: '', expected: 'Fra Karvolt' },
  ])('own $own, stored $stored → $expected', ({ own, stored, expected }) => {
    loadStoredState({ events: [] });
    updateState({ exportCategory: stored });
    expect(exportCategoryOf({ ...makeShift(), exportCategory: own } as ExportPost)).toBe(expected);
  });
});
