import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  applyImport,
  parseCalendar,
  parseDateValue,
  parseDescription,
  readCalendarEntries,
  retimeShift,
  unescapeText,
  unfoldLines,
} from '../src/calendarImport';
import { joinHeldRows } from '../src/rowReveal';
import { getState, updateState } from '../src/store';
import type { RosterEvent } from '../src/types';
import { makeFunction, SAMPLES, startPage } from './support';

afterEach(() => {
  vi.restoreAllMocks();
});

const fixture = (name: string): string => readFileSync(path.resolve(__dirname, 'fixtures', name), 'utf8');

/** A feed of the given entries, each a list of property lines. */
function feed(...entries: string[][]): string {
  const body = entries.flatMap((lines) => ['BEGIN:VEVENT', ...lines, 'END:VEVENT']);
  return ['BEGIN:VCALENDAR', 'VERSION:2.0', ...body, 'END:VCALENDAR', ''].join('\r\n');
}

const entry = (uid: string, start = '20240304T070000', end = '20240304T150000', ...more: string[]) => [
  `UID:${uid}`,
  `DTSTART:${start}`,
  `DTEND:${end}`,
  ...more,
];

/** Only the fields the import derives, for compact expectations. */
const times = (shift: RosterEvent) => [shift.dtstart, shift.dtend, shift.timeFrom, shift.timeTo];

describe('unfoldLines', () => {
  it.each([
    ['LF', 'A:1\nB:2', ['A:1', 'B:2']],
    ['CR LF', 'A:1\r\nB:2', ['A:1', 'B:2']],
    ['lone CR', 'A:1\rB:2', ['A:1', 'B:2']],
    ['CR LF counts once', 'A:1\r\n\r\nB:2', ['A:1', '', 'B:2']],
    ['one leading blank dropped', 'A:ab\r\n cd', ['A:abcd']],
    ['a tab continues too', 'A:ab\n\tcd', ['A:abcd']],
    ['a second blank stays', 'A:ab\n  cd', ['A:ab cd']],
    ['continuation joins an empty line', 'A:1\n\n cont', ['A:1', 'cont']],
    ['continuation at the very start stays', ' lead\nA:1', [' lead', 'A:1']],
    ['trailing break gives an empty line', 'A:1\n', ['A:1', '']],
    ['empty text', '', ['']],
  ])('%s', (_case, text, lines) => {
    expect(unfoldLines(text)).toEqual(lines);
  });
});

describe('unescapeText', () => {
  it.each([
    ['a\\nb', 'a\nb'],
    ['a\\Nb', 'a\nb'],
    ['a\\,b\\;c\\/d', 'a,b;c/d'],
    ['a\\\\b', 'a\\b'],
    ['a\\\\nb', 'a\\\nb'],
    ['a\\:b', 'a\\:b'],
    ['a\\\\\\nb', 'a\\\nb'],
    ['a\\\\\\,b', 'a\\,b'],
    ['\\n\\N\\,\\;', '\n\n,;'],
    ['a\\x\\,b', 'a\\x,b'],
    ['trailing\\', 'trailing\\'],
    ['trailing\\\\', 'trailing\\'],
    ['', ''],
  ])('%j becomes %j', (value, text) => {
    expect(unescapeText(value)).toBe(text);
  });
});

describe('parseDateValue', () => {
  it.each([
    ['20240101T070000', '2024-01-01 07:00:00'],
    ['20240101T070000Z', '2024-01-01 07:00:00'],
    ['  20240101T070000Z\t', '2024-01-01 07:00:00'],
    ['20240101', '2024-01-01 00:00:00'],
    ['20241345T250000', '2024-13-45 25:00:00'],
  ])('%j reads as %j', (value, text) => {
    expect(parseDateValue(value)).toBe(text);
  });

  it.each([
    '20240101t070000',
    '20240101T070000z',
    '20240101T070000+0100',
    '2024-01-01T07:00:00',
    '20240101T0700',
    '202401011',
    '20240101T070000ZZ',
    '',
    '"quoted":20240101T070000',
  ])('gives no value for %j', (value) => {
    expect(parseDateValue(value)).toBeUndefined();
  });
});

describe('parseDescription', () => {
  it.each([
    ['7:30 - 15:30', '07:30:00', '15:30:00'],
    ['Vagt 07:00-15:00', '07:00:00', '15:00:00'],
    ['08:00 - 16:00:00', '08:00:00', '16:00:00'],
    ['Vagt 07:30:00 - 15:30:00', '07:30:00', '15:30:00'],
    ['07:30:15-15:30:45', '07:30:15', '15:30:45'],
    ['7:30:00 - 15:30', '07:30:00', '15:30:00'],
    ['kl.7:30 - 15:30', '07:30:00', '15:30:00'],
    ['12:00:00:00 og 07:00 - 15:00', '07:00:00', '15:00:00'],
    ['08:00\u00A0-\u2003\n16:00', '08:00:00', '16:00:00'],
    ['22:00 - 06:00 og 07:00 - 15:00', '22:00:00', '06:00:00'],
    ['108:00 - 16:00', '08:00:00', '16:00:00'],
    ['x:07:30 - 15:30', '07:30:00', '15:30:00'],
    ['Mødetid:07:30-15:30', '07:30:00', '15:30:00'],
    ['Tid:07:30 - 15:30', '07:30:00', '15:30:00'],
    ['Tid:07:30:00 - 15:30:00', '07:30:00', '15:30:00'],
  ])('finds the first time range in %j', (description, timeFrom, timeTo) => {
    const shift: Partial<RosterEvent> = { description };
    parseDescription(shift);
    expect([shift.timeFrom, shift.timeTo]).toEqual([timeFrom, timeTo]);
  });

  it.each(['07:30 – 15:30', '07:30 — 15:30', '7.30 - 15.30', '07:30 til 15:30', ''])(
    'finds no range in %j',
    (description) => {
      const shift: Partial<RosterEvent> = { description };
      parseDescription(shift);
      expect(shift).toEqual({ description });
    },
  );

  it.each([
    ['(Ændret sidst: 03-02-2024 10:15:00)', '2024-02-03 10:15:00'],
    ['x (ÆNDRET SIDST:03-02-2024 10:15:00) y', '2024-02-03 10:15:00'],
    ['(aendret  sidst: 28-02-2024\u00A008:05:09)', '2024-02-28 08:05:09'],
    ['(AeNdReT sidst: 01-12-2023 23:59:59)', '2023-12-01 23:59:59'],
  ])('reads the change stamp in %j', (description, lastChanged) => {
    const shift: Partial<RosterEvent> = { description };
    parseDescription(shift);
    expect(shift.lastChanged).toBe(lastChanged);
  });

  it.each([
    'Ændret sidst: 03-02-2024 10:15:00',
    '(Ændret sidst: 3-2-2024 10:15:00)',
    '(Ændretsidst: 03-02-2024 10:15:00)',
    '(Ændret sidst: 03-02-2024 10:15)',
  ])('reads no change stamp in %j', (description) => {
    const shift: Partial<RosterEvent> = { description };
    parseDescription(shift);
    expect(shift.lastChanged).toBeUndefined();
  });

  it('treats a missing description as empty', () => {
    const shift: Partial<RosterEvent> = { uid: 'a' };
    parseDescription(shift);
    expect(shift).toEqual({ uid: 'a' });
  });
});

describe('retimeShift', () => {
  it.each([
    ['a day shift', {}, '2024-03-04 07:00:00', '2024-03-04 15:00:00', ['2024-03-04 07:00:00', '2024-03-04 15:00:00', '07:00:00', '15:00:00']],
    ['a night shift', {}, '2024-03-04 22:00:00', '2024-03-05 06:00:00', ['2024-03-04 22:00:00', '2024-03-05 06:00:00', '22:00:00', '06:00:00']],
    ['a 24-hour duty', {}, '2024-03-04 08:00:00', '2024-03-05 08:00:00', ['2024-03-04 08:00:00', '2024-03-05 08:00:00', '08:00:00', '08:00:00']],
    ['a shift ending two days later', {}, '2024-03-04 08:00:00', '2024-03-06 16:00:00', ['2024-03-04 08:00:00', '2024-03-06 16:00:00', '08:00:00', '16:00:00']],
    ['an all-day entry', {}, '2024-03-04 00:00:00', '2024-03-05 00:00:00', ['2024-03-04 00:00:00', '2024-03-05 00:00:00', '00:00:00', '00:00:00']],
    ['a three-day all-day entry over the month end', {}, '2024-02-28 00:00:00', '2024-03-02 00:00:00', ['2024-02-28 00:00:00', '2024-03-02 00:00:00', '00:00:00', '00:00:00']],
    ['a 24-hour duty over the year end', {}, '2024-12-31 08:00:00', '2025-01-01 08:00:00', ['2024-12-31 08:00:00', '2025-01-01 08:00:00', '08:00:00', '08:00:00']],
    ['a described night with the feed on the next day', { timeFrom: '22:00:00', timeTo: '06:00:00' }, '2024-03-04 22:00:00', '2024-03-05 06:00:00', ['2024-03-04 22:00:00', '2024-03-05 06:00:00', '22:00:00', '06:00:00']],
    ['a described all-day entry', { timeFrom: '07:30:00', timeTo: '15:30:00' }, '2024-03-04 00:00:00', '2024-03-05 00:00:00', ['2024-03-04 07:30:00', '2024-03-04 15:30:00', '07:30:00', '15:30:00']],
    ['a described three-day course', { timeFrom: '09:00:00', timeTo: '15:00:00' }, '2024-03-04 00:00:00', '2024-03-07 00:00:00', ['2024-03-04 09:00:00', '2024-03-06 15:00:00', '09:00:00', '15:00:00']],
    ['a described 24-hour duty', { timeFrom: '08:00:00', timeTo: '08:00:00' }, '2024-03-04 08:00:00', '2024-03-05 08:00:00', ['2024-03-04 08:00:00', '2024-03-05 08:00:00', '08:00:00', '08:00:00']],
    ['a described 24-hour duty on an all-day entry', { timeFrom: '08:00:00', timeTo: '08:00:00' }, '2024-03-05 00:00:00', '2024-03-06 00:00:00', ['2024-03-05 08:00:00', '2024-03-06 08:00:00', '08:00:00', '08:00:00']],
    ['a described duty from midnight to midnight', { timeFrom: '00:00:00', timeTo: '00:00:00' }, '2024-03-05 00:00:00', '2024-03-06 00:00:00', ['2024-03-05 00:00:00', '2024-03-06 00:00:00', '00:00:00', '00:00:00']],
    ['a described night on an all-day entry', { timeFrom: '22:00:00', timeTo: '06:00:00' }, '2024-03-05 00:00:00', '2024-03-06 00:00:00', ['2024-03-05 22:00:00', '2024-03-06 06:00:00', '22:00:00', '06:00:00']],
    ['described nights on a two-day all-day entry', { timeFrom: '22:00:00', timeTo: '06:00:00' }, '2024-03-05 00:00:00', '2024-03-07 00:00:00', ['2024-03-05 22:00:00', '2024-03-07 06:00:00', '22:00:00', '06:00:00']],
    ['an end dated before the start', {}, '2024-03-04 08:00:00', '2024-03-02 16:00:00', ['2024-03-04 08:00:00', '2024-03-04 16:00:00', '08:00:00', '16:00:00']],
    ['description times', { timeFrom: '07:30:00', timeTo: '15:30:00' }, '2024-03-04 00:00:00', '2024-03-04 00:00:00', ['2024-03-04 07:30:00', '2024-03-04 15:30:00', '07:30:00', '15:30:00']],
    ['a night over the year end', { timeFrom: '23:00:00', timeTo: '07:00:00' }, '2024-12-31 23:00:00', '2024-12-31 23:00:00', ['2024-12-31 23:00:00', '2025-01-01 07:00:00', '23:00:00', '07:00:00']],
    ['seconds play no part', {}, '2024-03-04 08:00:30', '2024-03-04 08:00:10', ['2024-03-04 08:00:30', '2024-03-04 08:00:10', '08:00:30', '08:00:10']],
  ])('puts %s on its start date', (_case, found, dtstart, dtend, expected) => {
    const shift: Partial<RosterEvent> = { ...found, dtstart, dtend };
    retimeShift(shift);
    expect(times(shift as RosterEvent)).toEqual(expected);
  });
});

describe('parseCalendar', () => {
  beforeEach(() => {
    startPage();
  });

  it('gives the same shifts for CR LF, lone CR and LF line breaks', () => {
    const text = feed(entry('a', '20240304T070000', '20240304T150000', 'SUMMARY:Dag', 'DESCRIPTION:lang', ' tekst'));
    const lf = parseCalendar(text.replace(/\r\n/g, '\n'));
    expect(lf).toHaveLength(1);
    expect(lf[0].description).toBe('langtekst');
    expect(parseCalendar(text)).toEqual(lf);
    expect(parseCalendar(text.replace(/\r\n/g, '\r'))).toEqual(lf);
  });

  it('leaves out fields the entry does not carry', () => {
    const [shift] = parseCalendar(feed(entry('a')));
    expect(shift).toEqual({
      uid: 'a',
      dtstart: '2024-03-04 07:00:00',
      dtend: '2024-03-04 15:00:00',
      timeFrom: '07:00:00',
      timeTo: '15:00:00',
    });
  });

  it('reads the text properties unescaped and keeps a blank after the colon', () => {
    const [shift] = parseCalendar(
      feed(entry('a\\,b', undefined, undefined, 'SUMMARY: Dag\\, sen', 'LOCATION:Afsnit\\; 4', 'DESCRIPTION:L1\\nL2')),
    );
    expect([shift.uid, shift.summary, shift.location, shift.description]).toEqual(['a,b', ' Dag, sen', 'Afsnit; 4', 'L1\nL2']);
  });

  it('reads lower-case property names and ignores parameters', () => {
    const [shift] = parseCalendar(
      feed(['uid:a', 'dtstart;TZID=Europe/Copenhagen:20240304T070000', 'DtEnd;VALUE=DATE-TIME:20240304T150000Z', 'last-modified:20240203T091500Z']),
    );
    expect([shift.dtstart, shift.dtend, shift.lastModified]).toEqual(['2024-03-04 07:00:00', '2024-03-04 15:00:00', '2024-02-03 09:15:00']);
  });

  it.each([
    ['in mixed case', 'SuMmArY:x', 'summary', 'x'],
    ['with a long s, upper-cased to S', 'ſUMMARY:x', 'summary', 'x'],
    ['with a dotless i, upper-cased to I', 'locatıon:x', 'location', 'x'],
    ['with a ligature, upper-cased to two letters', 'LAﬆ-MODIFIED:20240203T091500', 'lastModified', '2024-02-03 09:15:00'],
    ['longer than a read name', 'SUMMARYX:x', 'summary', undefined],
    ['shorter than a read name', 'SUMMAR:x', 'summary', undefined],
    ['as long as a read name', 'SUMMARX:x', 'summary', undefined],
    ['ending in a non-ASCII letter', 'SUMMARÝ:x', 'summary', undefined],
  ] as const)('reads a property name %s as upper-casing gives it', (_case, line, field, value) => {
    const [shift] = parseCalendar(feed(entry('a', undefined, undefined, line)));
    expect(shift[field]).toBe(value);
  });

  it('takes a value after a colon inside a quoted parameter', () => {
    const shifts = parseCalendar(
      feed(['UID:a', 'DTSTART;TZID="(UTC+01:00) Amsterdam, Berlin":20240304T070000', 'DTEND;TZID="x:y":20240304T150000', 'SUMMARY;LANGUAGE="da:DK":Dag: ekstra']),
    );
    expect(shifts.map((shift) => [shift.dtstart, shift.dtend, shift.summary])).toEqual([
      ['2024-03-04 07:00:00', '2024-03-04 15:00:00', 'Dag: ekstra'],
    ]);
  });

  it('does not take the texts of a reminder inside the entry for the shift', () => {
    const [shift] = parseCalendar(
      feed(
        entry('a', '20240304T070000', '20240304T150000', 'SUMMARY:Dagvagt', 'DESCRIPTION:Dagvagt 07:30 - 15:30',
          'BEGIN:VALARM', 'ACTION:DISPLAY', 'SUMMARY:Påmindelse', 'DESCRIPTION:Påmindelse 06:00 - 06:15', 'TRIGGER:-PT1H', 'END:VALARM',
          'LOCATION:Afsnit 4'),
      ),
    );
    expect([shift.summary, shift.description, shift.location, shift.timeFrom]).toEqual(['Dagvagt', 'Dagvagt 07:30 - 15:30', 'Afsnit 4', '07:30:00']);
  });

  it('treats only exact upper-case BEGIN:VEVENT and END:VEVENT as boundaries', () => {
    const text = [
      'begin:vevent', 'UID:lower', 'DTSTART:20240301T070000', 'DTEND:20240301T150000', 'end:vevent',
      'BEGIN:VEVENT', 'UID:real', 'DTSTART:20240302T070000', 'DTEND:20240302T150000', 'end:vevent',
      'SUMMARY:still inside', 'END:VEVENT',
      'UID:outside', 'DTSTART:20240303T070000',
    ].join('\n');
    const shifts = parseCalendar(text);
    expect(shifts.map((shift) => [shift.uid, shift.summary])).toEqual([['real', 'still inside']]);
  });

  it('drops entries without uid or start, or with an unreadable start or end', () => {
    const shifts = parseCalendar(
      feed(
        ['DTSTART:20240301T070000', 'DTEND:20240301T150000'],
        ['UID:', 'DTSTART:20240301T070000', 'DTEND:20240301T150000'],
        ['UID:bad-end', 'DTSTART:20240301T070000', 'DTEND:tomorrow', 'DURATION:PT8H'],
        ['UID:replaced-end', 'DTSTART:20240301T070000', 'DTEND:20240301T150000', 'DTEND:junk'],
        ['UID:bad-start', 'DTSTART:2024-03-01', 'DTEND:20240301T150000'],
        ['UID:replaced', 'DTSTART:20240301T070000', 'DTSTART:junk', 'DTEND:20240301T150000'],
        ['UID:kept', 'DTSTART:junk', 'DTSTART:20240301T070000', 'DTEND:20240301T150000', 'LAST-MODIFIED:yesterday'],
      ),
    );
    expect(shifts.map((shift) => shift.uid)).toEqual(['kept']);
    expect('lastModified' in shifts[0]).toBe(false);
  });

  it.each([
    ['a timed entry with DURATION', ['DTSTART:20240304T070000', 'DURATION:PT8H'], ['2024-03-04 07:00:00', '2024-03-04 15:00:00', '07:00:00', '15:00:00']],
    ['a 24-hour DURATION', ['DTSTART:20240304T080000', 'DURATION:PT24H'], ['2024-03-04 08:00:00', '2024-03-05 08:00:00', '08:00:00', '08:00:00']],
    ['days, hours, minutes and seconds', ['DTSTART:20240304T220000', 'DURATION:P1DT2H30M15S'], ['2024-03-04 22:00:00', '2024-03-06 00:30:15', '22:00:00', '00:30:15']],
    ['an all-day entry of one day', ['DTSTART;VALUE=DATE:20240304', 'DURATION:P1D'], ['2024-03-04 00:00:00', '2024-03-05 00:00:00', '00:00:00', '00:00:00']],
    ['a week', ['DTSTART:20240226', 'DURATION:P1W'], ['2024-02-26 00:00:00', '2024-03-04 00:00:00', '00:00:00', '00:00:00']],
    ['a lower-case DURATION with a plus sign', ['dtstart:20240304T070000', 'duration:+pt30m'], ['2024-03-04 07:00:00', '2024-03-04 07:30:00', '07:00:00', '07:30:00']],
    ['a negative DURATION, counted as none', ['DTSTART:20240304T070000', 'DURATION:-PT1H'], ['2024-03-04 07:00:00', '2024-03-04 07:00:00', '07:00:00', '07:00:00']],
    ['neither, on a date', ['DTSTART;VALUE=DATE:20240304'], ['2024-03-04 00:00:00', '2024-03-05 00:00:00', '00:00:00', '00:00:00']],
    ['neither, at a time', ['DTSTART:20240304T070000'], ['2024-03-04 07:00:00', '2024-03-04 07:00:00', '07:00:00', '07:00:00']],
    ['DTEND before DURATION', ['DTSTART:20240304T070000', 'DTEND:20240304T090000', 'DURATION:PT8H'], ['2024-03-04 07:00:00', '2024-03-04 09:00:00', '07:00:00', '09:00:00']],
    ['DURATION and times in the description', ['DTSTART:20240304', 'DURATION:P1D', 'DESCRIPTION:Dag 07:30 - 15:30'], ['2024-03-04 07:30:00', '2024-03-04 15:30:00', '07:30:00', '15:30:00']],
    ['a day DURATION described as a 24-hour duty', ['DTSTART;VALUE=DATE:20240305', 'DURATION:P1D', 'DESCRIPTION:08:00 - 08:00'], ['2024-03-05 08:00:00', '2024-03-06 08:00:00', '08:00:00', '08:00:00']],
    ['an all-day DTEND described as a 24-hour duty', ['DTSTART;VALUE=DATE:20240305', 'DTEND;VALUE=DATE:20240306', 'DESCRIPTION:Døgnvagt 08:00 - 08:00'], ['2024-03-05 08:00:00', '2024-03-06 08:00:00', '08:00:00', '08:00:00']],
  ])('ends %s', (_case, lines, expected) => {
    const shifts = parseCalendar(feed(['UID:a', ...lines]));
    expect(shifts.map(times)).toEqual([expected]);
  });

  it.each(['P', 'PT', 'P1DT', 'PT8', '8 timer', 'P1.5D', ''])('drops an entry whose DURATION %j cannot be read', (value) => {
    expect(parseCalendar(feed(['UID:a', 'DTSTART:20240304T070000', `DURATION:${value}`]))).toEqual([]);
  });

  /** A whole entry "a" and then `tail`, with no END:VCALENDAR. */
  const unended = (...tail: string[]) => ['BEGIN:VCALENDAR', 'BEGIN:VEVENT', ...entry('a'), 'END:VEVENT', ...tail].join('\r\n');

  it.each([
    ['no entries', feed(), 0, 0, false],
    ['entries that all lack a uid', feed(['DTSTART:20240304T070000', 'DTEND:20240304T150000'], ['UID:', 'DTSTART:20240305T070000']), 0, 2, false],
    ['entries whose starts all fail to read', feed(entry('a', '2024-03-04 07:00'), entry('b', '20240305T0700')), 0, 2, false],
    ['one kept entry and one dropped', feed(entry('a'), ['UID:b']), 1, 2, false],
    ['an entry ended twice', `BEGIN:VEVENT\nUID:a\nEND:VEVENT\nEND:VEVENT`, 0, 1, false],
    ['an unfinished entry and lower-case boundaries', `begin:vevent\nUID:a\nend:vevent\nBEGIN:VEVENT\nUID:b`, 0, 1, true],
    ['a feed cut inside its first entry', 'BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240304T07', 0, 1, true],
    ['a whole entry and no END:VCALENDAR', unended(), 1, 1, false],
    ['a whole entry and white space, a byte-order mark and blank lines after it', unended(' \t', '\uFEFF', '\u00A0', '', ''), 1, 1, false],
    ['a last END:VEVENT between a byte-order mark and blanks', unended('BEGIN:VEVENT', ...entry('b'), '\uFEFFEND:VEVENT \t'), 2, 2, false],
    ['a last entry ended twice', unended('END:VEVENT'), 2, 1, false],
    ['a last entry ended only in lower case', unended('BEGIN:VEVENT', ...entry('b'), 'end:vevent', ''), 1, 2, true],
    ['a feed cut inside a property of its next entry', unended('BEGIN:VEVENT', 'UID:b', 'SUMMARY:Dagv'), 1, 2, true],
    ['a feed cut just before the END:VEVENT of a readable entry', unended('BEGIN:VEVENT', ...entry('b'), ''), 1, 2, true],
    ['a feed cut inside the END:VEVENT line', unended('BEGIN:VEVENT', ...entry('b'), 'END:VEV'), 1, 2, true],
    ['a feed cut inside a reminder of its next entry', unended('BEGIN:VEVENT', ...entry('b'), 'BEGIN:VALARM', 'TRIGGER:-PT1H'), 1, 2, true],
    ['a feed cut after a reminder ends but before its entry does', unended('BEGIN:VEVENT', ...entry('b'), 'BEGIN:VALARM', 'END:VALARM', '', ''), 1, 2, true],
  ])('reads %s as its shifts, the entries begun, and whether it ends inside one', (_case, text, shifts, entryCount, endsInsideEntry) => {
    const read = readCalendarEntries(text);
    expect([read.shifts.length, read.entryCount, read.endsInsideEntry]).toEqual([shifts, entryCount, endsInsideEntry]);
  });

  it('keeps repeated uids, finishes a repeated END again and drops an unfinished entry', () => {
    const text = [
      feed(entry('same', '20240301T070000'), entry('same', '20240302T070000')),
      'BEGIN:VEVENT', ...entry('twice', '20240303T070000'), 'END:VEVENT', 'END:VEVENT',
      'BEGIN:VEVENT', ...entry('open', '20240304T070000'),
    ].join('\n');
    expect(parseCalendar(text).map((shift) => shift.uid)).toEqual(['same', 'same', 'twice', 'twice']);
  });

  it('sorts by start and keeps feed order on equal starts', () => {
    const shifts = parseCalendar(
      feed(entry('late', '20240305T070000'), entry('b', '20240304T070000'), entry('early', '20240301T220000'), entry('c', '20240304T070000')),
    );
    expect(shifts.map((shift) => shift.uid)).toEqual(['early', 'b', 'c', 'late']);
  });

  it('sorts by the start taken from the description', () => {
    const shifts = parseCalendar(
      feed(entry('desc', '20240304T000000', '20240304T000000', 'DESCRIPTION:06:00-14:00'), entry('plain', '20240304T050000', '20240304T130000')),
    );
    expect(shifts.map((shift) => shift.uid)).toEqual(['plain', 'desc']);
  });

  it('classifies with the functions of the moment and copies a function location', () => {
    startPage({
      functions: [
        makeFunction({ id: 'dag', keywords: 'dagvagt, dag', location: '' }),
        makeFunction({ id: 'nat', name: 'Nattevagt', keywords: 'nat', location: 'Afsnit 9' }),
      ],
    });
    const shifts = parseCalendar(
      feed(
        entry('d', '20240301T070000', '20240301T150000', 'SUMMARY:Dagvagt', 'LOCATION:Feedsted'),
        entry('n', '20240302T230000', '20240303T070000', 'SUMMARY:Nat', 'LOCATION:Feedsted'),
        entry('k', '20240303T090000', '20240303T140000', 'SUMMARY:Kursus', 'LOCATION:Feedsted'),
      ),
    );
    expect(shifts.map((shift) => [shift.uid, shift.functionId, shift.location])).toEqual([
      ['d', 'dag', 'Feedsted'],
      ['n', 'nat', 'Afsnit 9'],
      ['k', undefined, 'Feedsted'],
    ]);
  });

  it('reads a month of Karvolt shifts', () => {
    startPage();
    const shifts = parseCalendar(fixture('karvolt-march-2024.ics'));
    expect(shifts).toHaveLength(16);
    expect(shifts.map((shift) => shift.dtstart.slice(0, 10))).toEqual(
      [...shifts.map((shift) => shift.dtstart.slice(0, 10))].sort(),
    );
    const byDay = new Map(shifts.map((shift) => [shift.dtstart.slice(8, 10), shift]));
    const nameOf = new Map(getState().functions.map((fn) => [fn.id, fn.name]));
    expect(shifts.map((shift) => nameOf.get(shift.functionId ?? '') ?? shift.summary)).toEqual(
      shifts.map((shift) => shift.summary),
    );
    expect(shifts.filter((shift) => shift.functionId === undefined).map((shift) => shift.summary)).toEqual([
      'Kursus i brandsikkerhed',
    ]);
    // Night shift: ends the next morning.
    expect(times(byDay.get('04') as RosterEvent)).toEqual(['2024-03-04 23:00:00', '2024-03-05 07:00:00', '23:00:00', '07:00:00']);
    // Times from the description win over DTSTART/DTEND; the change stamp is read.
    const changed = byDay.get('07') as RosterEvent;
    expect(times(changed)).toEqual(['2024-03-07 07:30:00', '2024-03-07 15:30:00', '07:30:00', '15:30:00']);
    expect(changed.lastChanged).toBe('2024-02-03 10:15:00');
    // A folded description: the stamp split over the fold is read whole.
    const folded = byDay.get('14') as RosterEvent;
    expect(folded.description).toContain('husk kittel; nøglekort afhentes');
    expect(folded.lastChanged).toBe('2024-02-28 08:05:09');
    // An en dash is no range: the times come from DTSTART and DTEND.
    expect(times(byDay.get('25') as RosterEvent)).toEqual(['2024-03-25 08:00:00', '2024-03-25 16:00:00', '08:00:00', '16:00:00']);
    // The reminder's description does not replace the shift's.
    expect((byDay.get('08') as RosterEvent).description).toBe('Dagvagt 07:00 - 15:00');
    expect(shifts.every((shift) => shift.lastModified === '2024-02-03 09:15:00')).toBe(true);
    expect(byDay.get('12')?.functionId).toBeUndefined();
  });
});

describe('applyImport', () => {
  it('marks every shift new, keeps the order and counts', () => {
    const shifts = [
      { uid: 'a', dtstart: '2024-03-01 07:00:00', dtend: '2024-03-01 15:00:00', importStatus: 'changed' },
      { uid: 'b', dtstart: '2024-03-02 07:00:00', dtend: '2024-03-02 15:00:00' },
    ];
    const { events, message } = applyImport(shifts);
    expect(events.map((shift) => [shift.uid, shift.importStatus])).toEqual([['a', 'new'], ['b', 'new']]);
    expect(shifts[0].importStatus).toBe('changed');
    expect(message).toBe('2 poster indlæst. Tidligere importerede poster er fjernet og importen er lavet forfra.');
  });

  it('counts zero for a text without entries', () => {
    expect(applyImport(parseCalendar('<!doctype html><html><body>Login</body></html>')).message).toMatch(/^0 poster indlæst\. /);
  });
});

const PREVIEW_TAGS = new Set(['SECTION', 'H2', 'P', 'DIV', 'SPAN', 'B', 'TABLE', 'THEAD', 'TBODY', 'TR', 'TH', 'TD', 'SELECT', 'OPTION']);

/** Imports the text into a fresh page showing the preview; fails the test on any injected element. */
function importAndRender(text: string): { shifts: RosterEvent[]; main: HTMLElement } {
  const { root } = startPage({ activeTab: 'calendar', includeFreeDays: true });
  const { events } = applyImport(parseCalendar(text));
  updateState({ events });
  // Every row, not only those of the first screens.
  joinHeldRows();
  const main = root.querySelector('main') as HTMLElement;
  const elements = [...main.querySelectorAll('*')];
  expect(elements.filter((element) => !PREVIEW_TAGS.has(element.tagName)).map((element) => element.tagName)).toEqual([]);
  const attributes = elements.flatMap((element) => element.getAttributeNames());
  expect(attributes.filter((name) => !['class', 'value', 'selected', 'data-event-fn', 'data-key'].includes(name))).toEqual([]);
  return { shifts: events, main };
}

describe('hostile and real-world feeds', () => {
  it('renders hostile feed text inert and keeps uids exact', () => {
    const hostile = '<img src=x onerror="alert(1)"> "quoted" &amp; &nbsp;</td></tr><script>x()</script>';
    const { shifts, main } = importAndRender(
      feed(entry(`u"><b>id`, '20240304T070000', '20240304T150000', `SUMMARY:${hostile}`, `LOCATION:${hostile}`, `DESCRIPTION:${hostile}`)),
    );
    expect(shifts).toHaveLength(1);
    const cells = [...main.querySelectorAll('tbody td')].map((cell) => cell.textContent);
    expect(cells[2]).toBe(hostile);
    expect(cells[3]).toBe(hostile);
    expect(main.querySelector('select')?.getAttribute('data-event-fn')).toBe('u"><b>id');
  });

  it('imports a huge description without trouble', () => {
    const description = `${'x'.repeat(300_000)} 07:00 - 15:00 ${'1:11 '.repeat(50_000)}`;
    const { shifts } = importAndRender(feed(entry('big', '20240304T000000', '20240304T000000', `DESCRIPTION:${description}`)));
    expect(times(shifts[0])).toEqual(['2024-03-04 07:00:00', '2024-03-04 15:00:00', '07:00:00', '15:00:00']);
  });

  const samples = existsSync(SAMPLES) ? readdirSync(SAMPLES).filter((name) => /\.ics$/i.test(name)) : [];
  if (samples.length === 0) {
    it.skip(`real-world samples: folder ${SAMPLES} is missing, so they were not run`, () => {});
  }

  it.each(samples)('imports %s and renders it inert', (name) => {
    const text = readFileSync(path.join(SAMPLES, name), 'utf8');
    const { shifts, main } = importAndRender(text);
    for (const shift of shifts) {
      expect(shift.uid).not.toBe('');
      expect(shift.dtstart).toMatch(/^\d{4}-\d{2}-\d{2} /);
    }
    expect(main.querySelectorAll('tbody tr').length).toBeGreaterThanOrEqual(shifts.length > 0 ? 1 : 0);
  });
});
