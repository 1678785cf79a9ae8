// The export road in the real app: import a feed, set a range with free days,
// save through the real save dialog, and compare the written file.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';

import { AppSession, newProfile } from './lib/webdriver.mjs';

const TIMEOUT = 90_000;
const run = promisify(execFile);

const FEED = [
  'BEGIN:VCALENDAR',
  'VERSION:2.0',
  'PRODID:-//Karvolt//DA',
  'BEGIN:VEVENT',
  'UID:k1',
  'SUMMARY:Dagvagt',
  'LOCATION:Afd 4',
  'DESCRIPTION:Dagvagt på afdelingen',
  'DTSTART:20240329T070000',
  'DTEND:20240329T150000',
  'LAST-MODIFIED:20240320T091500Z',
  'END:VEVENT',
  'BEGIN:VEVENT',
  'UID:k2',
  'SUMMARY:Nattevagt',
  'DTSTART:20240330T220000',
  'DTEND:20240331T070000',
  'END:VEVENT',
  'BEGIN:VEVENT',
  'UID:k3',
  'SUMMARY:Møde',
  'DTSTART:20240402T130000',
  'DTEND:20240402T143000',
  'END:VEVENT',
  'BEGIN:VEVENT',
  'UID:k4',
  'SUMMARY:Dagvagt',
  'DTSTART:20240405T070000',
  'DTEND:20240405T150000',
  'END:VEVENT',
  'END:VCALENDAR',
  '',
].join('\r\n');

// Central European time: winter until 31 March 02:00, summer after.
const EXPECTED = [
  'BEGIN:VCALENDAR',
  'VERSION:2.0',
  'PRODID:-//Tarvesk Lindvor//DA',
  'CALSCALE:GREGORIAN',
  'METHOD:PUBLISH',
  'BEGIN:VEVENT',
  'UID:k1',
  'DTSTAMP:<stamp>',
  'SUMMARY:Dagvagt',
  'TRANSP:OPAQUE',
  'X-MICROSOFT-CDO-BUSYSTATUS:BUSY',
  'LOCATION:Afd 4',
  'DESCRIPTION:Dagvagt på afdelingen',
  'DTSTART:20240329T060000Z',
  'DTEND:20240329T140000Z',
  'CATEGORIES:Fra Karvolt',
  'LAST-MODIFIED:20240320T081500Z',
  'END:VEVENT',
  'BEGIN:VEVENT',
  'UID:k2',
  'DTSTAMP:<stamp>',
  'SUMMARY:Nattevagt',
  'TRANSP:OPAQUE',
  'X-MICROSOFT-CDO-BUSYSTATUS:OOF',
  'DESCRIPTION:Nattevagt',
  'DTSTART:20240330T210000Z',
  'DTEND:20240331T050000Z',
  'CATEGORIES:Fra Karvolt',
  'END:VEVENT',
  ...['2024-03-31', '2024-04-01'].flatMap((date) => {
    const day = date.replace(/-/g, '');
    return [
      'BEGIN:VEVENT',
      `UID:fri-${date}`,
      'DTSTAMP:<stamp>',
      'SUMMARY:Fri',
      'TRANSP:OPAQUE',
      'X-MICROSOFT-CDO-BUSYSTATUS:OOF',
      `DTSTART:${day}T060000Z`,
      `DTEND:${day}T140000Z`,
      'CATEGORIES:Fri',
      'END:VEVENT',
    ];
  }),
  'BEGIN:VEVENT',
  'UID:k3',
  'DTSTAMP:<stamp>',
  'SUMMARY:Møde',
  'TRANSP:OPAQUE',
  'X-MICROSOFT-CDO-BUSYSTATUS:BUSY',
  'DESCRIPTION:Møde',
  'DTSTART:20240402T110000Z',
  'DTEND:20240402T123000Z',
  'CATEGORIES:Fra Karvolt',
  'END:VEVENT',
  'END:VCALENDAR',
  '',
].join('\r\n');

/** Visible X windows, by id. */
async function visibleWindows() {
  try {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '.*']);
    return stdout.trim().split('\n').filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

async function windowName(id) {
  try {
    return (await run('xdotool', ['getwindowname', id])).stdout.trim();
  } catch {
    return '';
  }
}

describe('export road', () => {
  let app;
  let server;
  let feedUrl;

  before(async () => {
    server = createServer((_request, response) => {
      response.writeHead(200, { 'Content-Type': 'text/calendar; charset=utf-8' });
      response.end(FEED);
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    feedUrl = `http://127.0.0.1:${server.address().port}/vagter.ics`;
    const profile = newProfile();
    profile.env.TZ = 'Europe/Copenhagen';
    app = await AppSession.start(profile);
  });

  after(async () => {
    await app?.quit();
    app?.profile.remove();
    server?.close();
  });

  it('writes the imported range with its free days through the save dialog', { timeout: TIMEOUT }, async () => {
    await app.type('#url', feedUrl);
    await app.click('#importUrl');
    await app.waitFor(async () => (await app.execute('return document.querySelector(".tab.active").dataset.tab')) === 'calendar');

    await app.click('[data-tab="export"]');
    await app.waitFor(() => app.execute('return !!document.getElementById("dateFrom")'));
    for (const [id, value] of [['dateFrom', '2024-03-29'], ['dateTo', '2024-04-02']]) {
      // Date fields take no typed text through the driver; set the value and let the page's handler run.
      await app.execute(
        'const input = document.getElementById(arguments[0]); input.value = arguments[1]; input.dispatchEvent(new Event("change"));',
        [id, value],
      );
    }
    await app.click('#includeFreeDays');
    await app.waitFor(() =>
      app.execute('return [...document.querySelectorAll("main p")].some((p) => p.textContent.startsWith("Eksporten indeholder 5 VEVENT-poster"))'),
    );

    const target = join(app.profile.root, 'home', 'vagter-eksport.ics');
    const before = await visibleWindows();
    const messageBoxes = async () => {
      const names = await Promise.all((await visibleWindows()).map(windowName));
      return names.filter((name) => name === 'Tarvesk Lindvor').length;
    };
    const boxesBefore = await messageBoxes();
    const startedAt = new Date();
    await app.click('#saveExport');
    const dialog = await app.waitFor(async () => {
      for (const id of await visibleWindows()) {
        if (!before.includes(id) && (await windowName(id)) !== 'Tarvesk Lindvor') return id;
      }
      return undefined;
    });
    await run('xdotool', ['windowfocus', '--sync', dialog]);
    await run('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
    await run('xdotool', ['type', '--delay', '20', target]);
    await run('xdotool', ['key', '--clearmodifiers', 'Return']);

    await app.waitFor(() => existsSync(target) && readFileSync(target).length > 0, { timeout: 20_000 });
    // "ICS-filen er gemt." comes in a message box of its own.
    await app.waitFor(async () => (await messageBoxes()) === boxesBefore + 1);
    const bytes = readFileSync(target);
    assert.notDeepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    const text = bytes.toString('utf8');

    const stamps = [...text.matchAll(/^DTSTAMP:(\d{8}T\d{6}Z)\r$/gm)].map((match) => match[1]);
    assert.equal(stamps.length, 5);
    assert.equal(new Set(stamps).size, 1);
    const [, y, mo, d, h, mi, s] = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})Z$/.exec(stamps[0]);
    const stamped = Date.UTC(+y, +mo - 1, +d, +h, +mi, +s);
    assert.ok(stamped >= startedAt.getTime() - 2000 && stamped <= Date.now() + 2000, `DTSTAMP ${stamps[0]}`);
    assert.equal(text.replaceAll(stamps[0], '<stamp>'), EXPECTED);
  });
});
