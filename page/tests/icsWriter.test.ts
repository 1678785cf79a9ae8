/// <reference types="node" />
// Stamps are read in Central European time; Node picks up TZ when it is assigned.
const savedZone = process.env.TZ;
process.env.TZ = 'Europe/Copenhagen';

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { escapeText, toUtcStamp, writeCalendar, writeEvent } from '../src/icsWriter';
import { updateState } from '../src/store';
import type { ExportPost, RosterState } from '../src/types';
import { loadStoredState, makeFunction, makeShift, makeSplitLine } from './support';

afterAll(() => {
  process.env.TZ = savedZone;
});

const EXPORTED_AT = new Date(Date.UTC(2024, 0, 15, 7, 0, 0));

function makePost(fields: Partial<ExportPost> = {}): ExportPost {
  return {
    ...makeShift({ description: '', summary: '', dtstart: '2024-01-15 08:00:00', dtend: '2024-01-15 16:00:00' }),
    exportUid: 'shift-1',
    exportSummary: 'Dagvagt',
    exportLocation: '',
    exportBusyStatus: 'OPAQUE',
    exportAlarmEnabled: false,
    exportAlarmAction: 'DISPLAY',
    exportAlarmMinutes: 15,
    ...fields,
  };
}

const linesOf = (text: string) => text.split('\r\n').slice(0, -1);

describe('escapeText', () => {
  it.each([
    [undefined, ''],
    [null, ''],
    ['', ''],
    [42, '42'],
    [false, 'false'],
    ['a\\b', 'a\\\\b'],
    ['to\nlinjer', 'to\\nlinjer'],
    ['a,b;c', 'a\\,b\\;c'],
    // The backslash is doubled first, so the added ones stay single.
    ['\\\n,;', '\\\\\\n\\,\\;'],
    ['kl. 08:00 "Afd." \t', 'kl. 08:00 "Afd." \t'],
    ['Dagvagt\r\nATTENDEE:x\rY', 'Dagvagt\\nATTENDEE:x\\nY'],
  ])('%j → %j', (value, expected) => {
    expect(escapeText(value)).toBe(expected);
  });
});

describe('toUtcStamp in Central European time', () => {
  it.each([
    ['2024-01-15 08:00:00', ':20240115T070000Z'],
    ['2024-01-15 16:00:00', ':20240115T150000Z'],
    ['2024-07-15 08:00:00', ':20240715T060000Z'],
    ['2024-07-15 16:00:00', ':20240715T140000Z'],
    ['2024-03-05 22:00:00', ':20240305T210000Z'],
    ['2024-03-06 06:00:00', ':20240306T050000Z'],
    // The skipped spring hour takes the winter offset; the repeated autumn hour its first pass.
    ['2024-03-31 02:30:00', ':20240331T013000Z'],
    ['2024-10-27 02:30:00', ':20241027T003000Z'],
    ['2024-10-27 03:30:00', ':20241027T023000Z'],
    ['2024-01-01 24:00:00', ':20240101T230000Z'],
    ['2024-06-30 24:00:00', ':20240630T220000Z'],
  ])('%s → %s', (local, stamp) => {
    expect(toUtcStamp(local)).toBe(stamp);
  });

  it.each([
    // Fields out of range carry over as the calendar does.
    ['2024-02-30 08:00:00', ':20240301T070000Z'],
    ['2024-02-00 08:00:00', ':20240131T070000Z'],
    ['2024-13-01 08:00:00', ':20250101T070000Z'],
    ['2024-01-15 25:00:00', ':20240116T000000Z'],
    ['2024-01-15 24:30:00', ':20240115T233000Z'],
    ['2024-01-15 08:75:99', ':20240115T081639Z'],
    // Stamps stay within four-digit years.
    ['9999-12-31 24:00:00', ':99991231T230000Z'],
    ['9999-12-31 25:00:00', ':99991231T235959Z'],
    ['0000-01-01 00:00:00', ':00000101T000000Z'],
    // A text that is no local date-time at all reads as the Unix epoch.
    ['', ':19700101T000000Z'],
    ['2024-01-15', ':19700101T000000Z'],
    ['2024-01-15T08:00:00Z', ':19700101T000000Z'],
    [20240115, ':19700101T000000Z'],
  ])('a text naming no real moment, %j, still gives a stamp: %s', (local, stamp) => {
    expect(toUtcStamp(local)).toBe(stamp);
  });
});

describe('writeEvent', () => {
  it('writes the lines of a full entry in order, each with CRLF', () => {
    loadStoredState({ exportCategory: 'Arbejde', exportFreeText: 'Husk kort' });
    const text = writeEvent(
      makePost({
        exportUid: 'a;1',
        exportSummary: 'Nat, lang',
        exportLocation: 'Afd. 4',
        description: 'Linje 1\nLinje 2',
        lastModified: '2024-01-10 12:00:00',
        exportAlarmEnabled: true,
        exportAlarmAction: 'DISPLAY',
        exportAlarmMinutes: 30,
      }),
      EXPORTED_AT,
    );
    expect(text.endsWith('\r\n')).toBe(true);
    expect(text.replace(/\r\n/g, '')).not.toMatch(/[\r\n]/);
    expect(linesOf(text)).toEqual([
      'BEGIN:VEVENT',
      'UID:a\\;1',
      'DTSTAMP:20240115T070000Z',
      'SUMMARY:Nat\\, lang',
      'TRANSP:OPAQUE',
      'X-MICROSOFT-CDO-BUSYSTATUS:BUSY',
      'LOCATION:Afd. 4',
      'DESCRIPTION:Linje 1\\nLinje 2\\n\\nHusk kort',
      'DTSTART:20240115T070000Z',
      'DTEND:20240115T150000Z',
      'CATEGORIES:Arbejde',
      'LAST-MODIFIED:20240110T110000Z',
      'BEGIN:VALARM',
      'ACTION:DISPLAY',
      'TRIGGER:-PT30M',
      'DESCRIPTION:Nat\\, lang',
      'END:VALARM',
      'END:VEVENT',
    ]);
  });

  it.each([
    ['OPAQUE', ['TRANSP:OPAQUE', 'X-MICROSOFT-CDO-BUSYSTATUS:BUSY']],
    ['TRANSPARENT', ['TRANSP:TRANSPARENT', 'X-MICROSOFT-CDO-BUSYSTATUS:FREE']],
    ['OOF', ['TRANSP:OPAQUE', 'X-MICROSOFT-CDO-BUSYSTATUS:OOF']],
    ['TENTATIVE', ['TRANSP:OPAQUE', 'STATUS:TENTATIVE', 'X-MICROSOFT-CDO-BUSYSTATUS:TENTATIVE']],
    ['tentative', ['TRANSP:OPAQUE', 'X-MICROSOFT-CDO-BUSYSTATUS:BUSY']],
    ['FREE', ['TRANSP:OPAQUE', 'X-MICROSOFT-CDO-BUSYSTATUS:BUSY']],
    ['toString', ['TRANSP:OPAQUE', 'X-MICROSOFT-CDO-BUSYSTATUS:BUSY']],
    [undefined, ['TRANSP:OPAQUE', 'X-MICROSOFT-CDO-BUSYSTATUS:BUSY']],
  ])('busy status %j writes %j right after SUMMARY', (status, expected) => {
    loadStoredState({});
    const lines = linesOf(writeEvent(makePost({ exportBusyStatus: status as string }), EXPORTED_AT));
    const after = lines.indexOf('SUMMARY:Dagvagt') + 1;
    expect(lines.slice(after, after + expected.length + 1)).toEqual([...expected, 'DTSTART:20240115T070000Z']);
  });

  it.each([
    [15, 'TRIGGER:-PT15M'],
    [0, 'TRIGGER:-PT0M'],
    [-10, 'TRIGGER:-PT0M'],
    [1.5, 'TRIGGER:-PT90S'],
    [0.001, 'TRIGGER:-PT0S'],
    [2.25, 'TRIGGER:-PT135S'],
    [Number.NaN, 'TRIGGER:-PT0M'],
    ['20', 'TRIGGER:-PT20M'],
  ])('reminder of %j minutes writes %s', (minutes, trigger) => {
    loadStoredState({});
    const lines = linesOf(
      writeEvent(makePost({ exportAlarmEnabled: true, exportAlarmMinutes: minutes as number }), EXPORTED_AT),
    );
    expect(lines).toContain(trigger);
  });

  it('writes an e-mail reminder with only action, trigger and description', () => {
    loadStoredState({});
    const text = writeEvent(
      makePost({ exportSummary: 'Vagt; A', exportAlarmEnabled: true, exportAlarmAction: 'EMAIL', exportAlarmMinutes: 5 }),
      EXPORTED_AT,
    );
    expect(text).toContain('BEGIN:VALARM\r\nACTION:EMAIL\r\nTRIGGER:-PT5M\r\nDESCRIPTION:Vagt\\; A\r\nEND:VALARM\r\nEND:VEVENT\r\n');
  });

  it('leaves out location, description, change stamp and alarm when they are empty', () => {
    loadStoredState({ exportCategory: '' });
    expect(linesOf(writeEvent(makePost({ exportSummary: '' }), EXPORTED_AT))).toEqual([
      'BEGIN:VEVENT',
      'UID:shift-1',
      'DTSTAMP:20240115T070000Z',
      'SUMMARY:',
      'TRANSP:OPAQUE',
      'X-MICROSOFT-CDO-BUSYSTATUS:BUSY',
      'DTSTART:20240115T070000Z',
      'DTEND:20240115T150000Z',
      'CATEGORIES:Fra Karvolt',
      'END:VEVENT',
    ]);
  });

  it('writes the change stamp before the LAST-MODIFIED value', () => {
    loadStoredState({});
    const text = writeEvent(
      makePost({ lastChanged: '2024-07-01 10:00:00', lastModified: '2024-01-01 10:00:00' }),
      EXPORTED_AT,
    );
    expect(linesOf(text)).toContain('LAST-MODIFIED:20240701T080000Z');
    expect(text).not.toContain('20240101T090000Z');
  });

  it('writes a long description on one line', () => {
    loadStoredState({});
    const description = 'Lang beskrivelse af vagten '.repeat(20).trim();
    expect(linesOf(writeEvent(makePost({ description }), EXPORTED_AT))).toContain(`DESCRIPTION:${description}`);
  });

  it('writes the day-off entry as out of office with its own category', () => {
    loadStoredState({ exportCategory: 'Arbejde', exportFreeText: 'Husk kort', includeFreeDays: true, dateFrom: '2024-07-15', dateTo: '2024-07-15' });
    expect(writeCalendar(EXPORTED_AT)).toBe(
      [
        'BEGIN:VCALENDAR',
        'VERSION:2.0',
        'PRODID:-//Tarvesk Lindvor//DA',
        'CALSCALE:GREGORIAN',
        'METHOD:PUBLISH',
        'BEGIN:VEVENT',
        'UID:fri-2024-07-15',
        'DTSTAMP:20240115T070000Z',
        'SUMMARY:Fri',
        'TRANSP:OPAQUE',
        'X-MICROSOFT-CDO-BUSYSTATUS:OOF',
        'DTSTART:20240715T060000Z',
        'DTEND:20240715T140000Z',
        'CATEGORIES:Fri',
        'END:VEVENT',
        'END:VCALENDAR',
        '',
      ].join('\r\n'),
    );
  });
});

describe('writeCalendar', () => {
  it('writes exactly the six calendar lines without posts', () => {
    loadStoredState({ events: [] });
    expect(writeCalendar(EXPORTED_AT)).toBe(
      'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tarvesk Lindvor//DA\r\nCALSCALE:GREGORIAN\r\nMETHOD:PUBLISH\r\nEND:VCALENDAR\r\n',
    );
  });

  it('writes the golden fixture byte for byte', () => {
    const fixture = (name: string) => readFileSync(join(__dirname, 'fixtures', name), 'utf8');
    loadStoredState(JSON.parse(fixture('export-state.json')) as Partial<RosterState>);
    expect(writeCalendar(EXPORTED_AT)).toBe(fixture('export-expected.ics'));
  });

  it('follows the stored state at the time of writing', () => {
    loadStoredState({ events: [makeShift()], functions: [] });
    expect(writeCalendar(EXPORTED_AT)).toContain('UID:shift-1');
    updateState({ dateFrom: '2024-04-01' });
    expect(writeCalendar(EXPORTED_AT)).not.toContain('BEGIN:VEVENT');
  });

  it('gives repeated UIDs a suffix in file order, the first keeping its own', () => {
    const shift = (uid: string, day: string) =>
      makeShift({ uid, dtstart: `2024-03-${day} 07:00:00`, dtend: `2024-03-${day} 15:00:00` });
    loadStoredState({
      functions: [],
      events: [shift('serie', '01'), shift('serie', '02'), shift('serie-2', '03'), shift('serie', '04'), shift('anden', '05')],
    });
    const uids = () => linesOf(writeCalendar(EXPORTED_AT)).filter((line) => line.startsWith('UID:'));
    expect(uids()).toEqual(['UID:serie', 'UID:serie-2', 'UID:serie-2-2', 'UID:serie-3', 'UID:anden']);
    expect(uids()).toEqual(uids());
  });

  it('gives the split posts of two shifts with one UID their own UIDs', () => {
    loadStoredState({
      functions: [makeFunction({ id: 'f', splitLines: [makeSplitLine(), makeSplitLine({ time_from: '12:00', time_to: '16:00' })] })],
      events: [makeShift({ uid: 'u', functionId: 'f' }), makeShift({ uid: 'u', functionId: 'f' })],
    });
    const uids = linesOf(writeCalendar(EXPORTED_AT)).filter((line) => line.startsWith('UID:'));
    expect(uids).toEqual(['UID:u-split-1', 'UID:u-split-1-2', 'UID:u-split-2', 'UID:u-split-2-2']);
  });
});
