import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { importFromFile, importFromUrl } from '../src/importActions';
import { getState } from '../src/store';
import type { RosterEvent } from '../src/types';
import { fakeBridge, limitWrites, makeFunction, makeShift, SAMPLES, startPage } from './support';

afterEach(() => {
  vi.restoreAllMocks();
  delete window.__lindvorBridge;
});

const FEED_ENTRIES = [
  'BEGIN:VEVENT', 'UID:n1', 'SUMMARY:Nattevagt', 'DTSTART:20240305T220000', 'DTEND:20240306T060000', 'END:VEVENT',
  'BEGIN:VEVENT', 'UID:d1', 'SUMMARY:Dagvagt', 'DTSTART:20240304T070000', 'DTEND:20240304T150000', 'END:VEVENT',
];
const FEED = ['BEGIN:VCALENDAR', ...FEED_ENTRIES, 'END:VCALENDAR'].join('\r\n');
const countMessage = (count: number) => `${count} poster indlæst. Tidligere importerede poster er fjernet og importen er lavet forfra.`;
const COUNT_MESSAGE = countMessage(2);

/** The two entries of FEED and then `tail`, where the text stops: no END:VCALENDAR. */
const unended = (...tail: string[]) => ['BEGIN:VCALENDAR', ...FEED_ENTRIES, ...tail].join('\r\n');
const NEXT_ENTRY = ['BEGIN:VEVENT', 'UID:c1', 'SUMMARY:Dagvagt', 'DTSTART:20240307T070000', 'DTEND:20240307T150000'];

const bytesOf = (text: string) => new TextEncoder().encode(text);
const utf16le = (text: string) => new Uint8Array(new Uint16Array([...text].map((char) => char.charCodeAt(0))).buffer);

/** Texts that hold no calendar, as the bytes that arrive. */
const NOT_CALENDARS: Array<[string, Uint8Array]> = [
  ['an HTML login page', bytesOf('<!doctype html><html><head><title>Log ind</title></head><body><form></form></body></html>')],
  ['empty', bytesOf('')],
  ['a UTF-16 calendar', utf16le(`\uFEFF${FEED}`)],
  ['a page that only mentions the calendar line', bytesOf('<p>Feedet skal starte med BEGIN:VCALENDAR</p>')],
];

/** Calendars without entries: they import as zero shifts. */
const EMPTY_CALENDARS: Array<[string, string]> = [
  ['a calendar without entries', 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n'],
  ['a lower-case begin line with a byte-order mark and blanks', '\uFEFF  begin:vcalendar \t\nEND:VCALENDAR'],
];

const OUTLOOK_EXPORT = path.join(SAMPLES, 'node-ical__Office-2012-owa.ics');
const hasOutlookExport = existsSync(OUTLOOK_EXPORT);

type Refusal = 'noReadableEntry' | 'cutShort';

/**
 * Calendars that are not imported, with the failure each gives: those whose entries are all
 * dropped (cut ones among them), and those that stop inside an entry after whole ones. The
 * Outlook export only where the sample folder is.
 */
const REFUSED_CALENDARS: Array<[string, string, Refusal]> = [
  ...(hasOutlookExport ? [['an Outlook export whose entries carry no UID', readFileSync(OUTLOOK_EXPORT, 'utf8'), 'noReadableEntry'] as [string, string, Refusal]] : []),
  ['a timetable without UIDs', [
    'BEGIN:VCALENDAR', 'PRODID:-//Skema//DA',
    'BEGIN:VEVENT', 'SUMMARY:Dansk', 'DTSTART:20240304T080000', 'DTEND:20240304T090000', 'END:VEVENT',
    'BEGIN:VEVENT', 'SUMMARY:Matematik', 'DTSTART:20240304T091000', 'DTEND:20240304T101000', 'END:VEVENT',
    'END:VCALENDAR',
  ].join('\r\n'), 'noReadableEntry'],
  ['a text cut inside its first entry', 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:v1\r\nSUMMARY:Dagv', 'noReadableEntry'],
  ['a text cut right after its first entry begins', 'BEGIN:VCALENDAR\nBEGIN:VEVENT\n', 'noReadableEntry'],
  ['a feed whose every start is unreadable', [
    'BEGIN:VCALENDAR',
    'BEGIN:VEVENT', 'UID:a', 'DTSTART:2024-03-04T07:00:00', 'DTEND:20240304T150000', 'END:VEVENT',
    'BEGIN:VEVENT', 'UID:b', 'DTSTART:20240305T0700', 'DTEND:20240305T150000', 'END:VEVENT',
    'END:VCALENDAR',
  ].join('\n'), 'noReadableEntry'],
  ['a text cut inside a property after whole entries', unended('BEGIN:VEVENT', 'UID:c1', 'SUMMARY:Dagv'), 'cutShort'],
  ['a text cut just before the END:VEVENT of a readable entry', unended(...NEXT_ENTRY, ''), 'cutShort'],
  ['a text cut inside the END:VEVENT line', unended(...NEXT_ENTRY, 'END:VEV'), 'cutShort'],
  ['a text cut inside a reminder of its last entry', unended(...NEXT_ENTRY, 'BEGIN:VALARM', 'TRIGGER:-PT1H'), 'cutShort'],
];

/** Calendars that end leniently, whole but without END:VCALENDAR, and the uids they import. */
const UNENDED_CALENDARS: Array<[string, string, string[]]> = [
  ['its last entry', unended(), ['d1', 'n1']],
  ['white space, a byte-order mark and blank lines', unended(' \t', '\uFEFF', '', ''), ['d1', 'n1']],
  ['a repeated END:VEVENT', unended('END:VEVENT'), ['d1', 'd1', 'n1']],
];

const functions = [
  makeFunction({ id: 'dag', name: 'Dagvagt', keywords: 'dagvagt' }),
  makeFunction({ id: 'nat', name: 'Nattevagt', keywords: 'nattevagt' }),
];
const earlier = () => [makeShift({ uid: 'old', functionId: 'nat', importStatus: 'changed' })];

function spyMessages() {
  return vi.spyOn(window, 'alert').mockImplementation(() => {});
}

describe('importFromUrl', () => {
  it('downloads the trimmed address, keeps the typed one, replaces the shifts and shows the calendar first', async () => {
    const { root, storage } = startPage({ url: '  https://vagt.example/feed.ics \t', events: earlier(), functions });
    const functionsBefore = getState().functions;
    const invoke = fakeBridge(() => FEED);
    let headingWhenTold = '';
    const alert = spyMessages().mockImplementation(() => {
      headingWhenTold = root.querySelector('main h2')?.textContent ?? '';
    });
    await importFromUrl();
    expect(invoke).toHaveBeenCalledWith('fetch_ics', { url: 'https://vagt.example/feed.ics' }, undefined);
    expect(alert).toHaveBeenCalledExactlyOnceWith(COUNT_MESSAGE);
    expect(headingWhenTold).toBe('Kalender / eksportpreview');
    const stored = storage.stored();
    expect(stored.url).toBe('  https://vagt.example/feed.ics \t');
    expect(stored.activeTab).toBe('calendar');
    expect((stored.events as RosterEvent[]).map((shift) => [shift.uid, shift.functionId, shift.importStatus])).toEqual([
      ['d1', 'dag', 'new'],
      ['n1', 'nat', 'new'],
    ]);
    expect(stored.functions).toEqual(functionsBefore);
  });

  it.each(['', '   ', '\u00A0\u3000\n'])('asks for an address when it is %j', async (url) => {
    const { storage } = startPage({ url, events: earlier() });
    const invoke = fakeBridge(() => FEED);
    const setItem = vi.spyOn(storage, 'setItem');
    const alert = spyMessages();
    await importFromUrl();
    expect(alert).toHaveBeenCalledExactlyOnceWith('Indtast en kalender-URL først.');
    expect(invoke).not.toHaveBeenCalled();
    expect(setItem).not.toHaveBeenCalled();
  });

  it.each([
    ['the host refuses the download', () => Promise.reject('HTTP-fejl: 404'), 'HTTP-fejl: 404'],
    ['the host answers with an error object', () => Promise.reject(new Error('Could not resolve host')), 'Could not resolve host'],
  ])('reports when %s and leaves the state alone', async (_case, answer, text) => {
    const { storage, root } = startPage({ url: 'https://vagt.example/feed.ics', events: earlier(), activeTab: 'import' });
    const before = storage.getItem('tarvesk-lindvor-state-v4');
    fakeBridge(answer);
    const alert = spyMessages();
    await importFromUrl();
    expect(alert).toHaveBeenCalledExactlyOnceWith(`Kunne ikke hente kalender: ${text}`);
    expect(storage.getItem('tarvesk-lindvor-state-v4')).toBe(before);
    expect(getState().events).toEqual(earlier());
    expect(root.querySelector('main h2')?.textContent).toBe('Importér lindvor');
  });

  it.each(NOT_CALENDARS)('keeps the shifts when the answer is %s', async (_case, bytes) => {
    const { storage } = startPage({ url: 'https://vagt.example/', events: earlier() });
    const before = storage.getItem('tarvesk-lindvor-state-v4');
    // The host decodes the body as UTF-8, replacing what is not.
    fakeBridge(() => new TextDecoder('utf-8').decode(bytes));
    const alert = spyMessages();
    await importFromUrl();
    expect(alert).toHaveBeenCalledExactlyOnceWith('Kunne ikke hente kalender: Svaret indeholder ingen kalender (BEGIN:VCALENDAR mangler).');
    expect(storage.getItem('tarvesk-lindvor-state-v4')).toBe(before);
    expect(getState().events).toEqual(earlier());
  });
});

describe('importFromFile', () => {
  it('offers ics and txt files, reads the chosen one and imports it', async () => {
    const { storage } = startPage({ events: earlier(), functions });
    const invoke = fakeBridge((command) =>
      command === 'plugin:dialog|open' ? '/home/vagt/feed.ics' : [...new TextEncoder().encode(`\uFEFF${FEED}`)],
    );
    const alert = spyMessages();
    await importFromFile();
    expect(invoke.mock.calls.map(([command, args]) => [command, args])).toEqual([
      ['plugin:dialog|open', { options: { multiple: false, filters: [{ name: 'ICS', extensions: ['ics', 'txt'] }] } }],
      ['plugin:fs|read_text_file', { path: '/home/vagt/feed.ics' }],
    ]);
    expect(alert).toHaveBeenCalledExactlyOnceWith(COUNT_MESSAGE);
    expect(storage.stored().activeTab).toBe('calendar');
    expect((storage.stored().events as RosterEvent[]).map((shift) => shift.uid)).toEqual(['d1', 'n1']);
  });

  it.each([null, undefined, ['/a.ics', '/b.ics']])('does nothing when the dialog answers %j', async (answer) => {
    const { storage } = startPage({ events: earlier() });
    const invoke = fakeBridge(() => answer);
    const setItem = vi.spyOn(storage, 'setItem');
    const alert = spyMessages();
    await importFromFile();
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(alert).not.toHaveBeenCalled();
    expect(setItem).not.toHaveBeenCalled();
  });

  it.each([
    ['the dialog fails', 'plugin:dialog|open', 'dialog failed'],
    ['the read is refused', 'plugin:fs|read_text_file', 'forbidden path: /gone.ics'],
    ['the file has gone', 'plugin:fs|read_text_file', 'No such file or directory (os error 2)'],
  ])('shows it and leaves the state untouched when %s', async (_case, failing, text) => {
    const { storage } = startPage({ events: earlier() });
    fakeBridge((command) => {
      if (command === failing) throw text;
      return '/gone.ics';
    });
    const setItem = vi.spyOn(storage, 'setItem');
    const alert = spyMessages();
    await importFromFile();
    expect(alert).toHaveBeenCalledExactlyOnceWith(`Kunne ikke indlæse filen: ${text}`);
    expect(setItem).not.toHaveBeenCalled();
  });

  it.each(NOT_CALENDARS)('keeps the shifts when the file is %s', async (_case, bytes) => {
    const { storage } = startPage({ events: earlier() });
    fakeBridge((command) => (command === 'plugin:dialog|open' ? '/home/vagt/feed.ics' : [...bytes]));
    const setItem = vi.spyOn(storage, 'setItem');
    const alert = spyMessages();
    await importFromFile();
    expect(alert).toHaveBeenCalledExactlyOnceWith('Kunne ikke indlæse filen: Filen indeholder ingen kalender (BEGIN:VCALENDAR mangler).');
    expect(setItem).not.toHaveBeenCalled();
    expect(getState().events).toEqual(earlier());
  });

});

/** The two roads a calendar text takes into the page, each with its own words for a failure. */
const ROADS = [
  ['importFromUrl', {
    answer: (text: string) => fakeBridge(() => text),
    run: importFromUrl,
    prefix: 'Kunne ikke hente kalender: ',
    failures: {
      noReadableEntry: 'Kunne ikke hente kalender: Ingen af kalenderens poster kunne læses (UID, DTSTART eller DTEND mangler eller kan ikke læses).',
      cutShort: 'Kunne ikke hente kalender: Kalenderen slutter midt i en post og er derfor ikke hel.',
    },
  }],
  ['importFromFile', {
    answer: (text: string) => fakeBridge((command) => (command === 'plugin:dialog|open' ? '/home/vagt/feed.ics' : [...bytesOf(text)])),
    run: importFromFile,
    prefix: 'Kunne ikke indlæse filen: ',
    failures: {
      noReadableEntry: 'Kunne ikke indlæse filen: Ingen af filens poster kunne læses (UID, DTSTART eller DTEND mangler eller kan ikke læses).',
      cutShort: 'Kunne ikke indlæse filen: Kalenderen slutter midt i en post og er derfor ikke hel.',
    },
  }],
] as const;

/** A feed of `count` day shifts from 2024-01-01 on. */
function longFeed(count: number): string {
  const lines = ['BEGIN:VCALENDAR'];
  for (let day = 0; day < count; day += 1) {
    const date = new Date(Date.UTC(2024, 0, 1 + day)).toISOString().slice(0, 10).replaceAll('-', '');
    lines.push('BEGIN:VEVENT', `UID:vagt-${day}`, 'SUMMARY:Dagvagt', `DTSTART:${date}T070000`, `DTEND:${date}T150000`, 'END:VEVENT');
  }
  lines.push('END:VCALENDAR');
  return lines.join('\r\n');
}

describe.each(ROADS)('%s into a local storage that refuses it', (_road, { answer, run, prefix }) => {
  it('fails, keeps the earlier shifts on screen and in memory, and stores the next change as usual', async () => {
    const { storage, root } = startPage({ url: 'https://vagt.example/', events: earlier(), functions, activeTab: 'import' });
    const before = storage.getItem('tarvesk-lindvor-state-v4');
    // Room for the state as it is and a little more, not for a year of shifts.
    limitWrites(storage, JSON.stringify(getState()).length + 200);
    answer(longFeed(366));
    const alert = spyMessages();
    await run();
    expect(alert).toHaveBeenCalledExactlyOnceWith(`${prefix}The quota has been exceeded.`);
    expect(getState().events).toEqual(earlier());
    expect(root.querySelector('main h2')?.textContent).toBe('Importér lindvor');
    expect(storage.getItem('tarvesk-lindvor-state-v4')).toBe(before);

    (root.querySelector('[data-tab="functions"]') as HTMLElement).click();
    expect(storage.stored()).toMatchObject({ activeTab: 'functions', events: earlier() });
    expect(alert).toHaveBeenCalledTimes(1);
  });
});

describe.each(ROADS)('%s of a calendar with few or no readable entries, or cut short', (_road, { answer, run, failures }) => {
  if (!hasOutlookExport) {
    it.skip(`the Outlook export: ${OUTLOOK_EXPORT} is missing, so it was not run`, () => {});
  }

  it.each(REFUSED_CALENDARS)('keeps the shifts and their chosen functions when %s is read', async (_case, text, refusal) => {
    const { storage, root } = startPage({ url: 'https://vagt.example/', events: earlier(), activeTab: 'import' });
    const before = storage.getItem('tarvesk-lindvor-state-v4');
    answer(text);
    const setItem = vi.spyOn(storage, 'setItem');
    const alert = spyMessages();
    await run();
    expect(alert).toHaveBeenCalledExactlyOnceWith(failures[refusal]);
    expect(setItem).not.toHaveBeenCalled();
    expect(storage.getItem('tarvesk-lindvor-state-v4')).toBe(before);
    expect(getState().events).toEqual(earlier());
    expect(root.querySelector('main h2')?.textContent).toBe('Importér lindvor');
  });

  it.each(EMPTY_CALENDARS)('imports %s as zero shifts, removing the earlier ones', async (_case, text) => {
    const { storage } = startPage({ url: 'https://vagt.example/', events: earlier() });
    answer(text);
    const alert = spyMessages();
    await run();
    expect(alert).toHaveBeenCalledExactlyOnceWith(countMessage(0));
    expect(storage.stored().events).toEqual([]);
  });

  it.each(UNENDED_CALENDARS)('imports a calendar that stops after %s, with no END:VCALENDAR', async (_case, text, uids) => {
    const { storage } = startPage({ url: 'https://vagt.example/', events: earlier(), functions });
    answer(text);
    const alert = spyMessages();
    await run();
    expect(alert).toHaveBeenCalledExactlyOnceWith(countMessage(uids.length));
    expect((storage.stored().events as RosterEvent[]).map((shift) => shift.uid)).toEqual(uids);
  });

  it('imports the readable entries when only some are dropped', async () => {
    const { storage } = startPage({ url: 'https://vagt.example/', events: earlier(), functions });
    answer(FEED.replace('END:VCALENDAR', 'BEGIN:VEVENT\r\nSUMMARY:Uden UID\r\nDTSTART:20240306T070000\r\nEND:VEVENT\r\nEND:VCALENDAR'));
    const alert = spyMessages();
    await run();
    expect(alert).toHaveBeenCalledExactlyOnceWith(COUNT_MESSAGE);
    expect((storage.stored().events as RosterEvent[]).map((shift) => shift.uid)).toEqual(['d1', 'n1']);
  });
});
