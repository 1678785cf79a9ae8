// The import road in the real app: a feed from a local server or from a file
// chosen in the GTK file chooser, the calendar preview, the count message, a
// corrected function that survives a restart.

import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { answerFileChooser, appWindows, closeMessageBoxes, enableAccessibility, messageBoxTexts, waitForMessageBox, waitForNewWindow } from './lib/desktop.mjs';
import { AppSession, e2eBinary, newProfile } from './lib/webdriver.mjs';

const TIMEOUT = 60_000;
const WINDOW_CLASS = basename(e2eBinary);
const MARCH = readFileSync(new URL('../../page/tests/fixtures/karvolt-march-2024.ics', import.meta.url), 'utf8');
const COUNT_TAIL = ' poster indlæst. Tidligere importerede poster er fjernet og importen er lavet forfra.';
const COURSE_UID = 'karvolt-20240312@vagtplan.example';

/** A profile whose message boxes can be read; the app runs at Danish time. */
async function readableProfile() {
  const profile = newProfile();
  profile.env.TZ = 'Europe/Copenhagen';
  const stopBus = await enableAccessibility(profile);
  return { profile, cleanUp: async () => { await stopBus(); profile.remove(); } };
}

const storedState = (app) => app.execute('return JSON.parse(localStorage.getItem("tarvesk-lindvor-state-v4"))');
const activeTab = (app) => app.execute('return document.querySelector(".tab.active").dataset.tab');
const previewRows = (app) =>
  app.execute(`return [...document.querySelectorAll('main tbody tr')].map((row) =>
    [...row.cells].map((cell) => cell.querySelector('select')
      ? cell.querySelector('select').selectedOptions[0].textContent
      : cell.textContent))`);

describe('import from a feed URL', () => {
  let server;
  let feedUrl;
  const requests = [];

  before(async () => {
    server = createServer((req, res) => {
      requests.push({ url: req.url, userAgent: req.headers['user-agent'], accept: req.headers.accept });
      res.writeHead(200, { 'Content-Type': 'text/calendar; charset=utf-8' });
      res.end(MARCH);
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    feedUrl = `http://127.0.0.1:${server.address().port}/vagtplan.ics`;
  });
  after(() => server?.close());

  it('shows the preview and the count, and keeps a corrected function across a restart', { timeout: TIMEOUT }, async () => {
    const { profile, cleanUp } = await readableProfile();
    let app;
    try {
      app = await AppSession.start(profile);
      assert.equal(await activeTab(app), 'import');
      // Blanks around the address are the user's; only the download trims them.
      await app.type('#url', ` ${feedUrl} `);
      await app.click('#importUrl');

      assert.equal(await waitForMessageBox(profile), `16${COUNT_TAIL}`);
      await closeMessageBoxes(profile);
      assert.deepEqual(requests.at(-1), {
        url: '/vagtplan.ics',
        userAgent: 'Tarvesk Lindvor/0.1',
        accept: 'text/calendar, application/octet-stream, text/plain',
      });
      assert.equal(await activeTab(app), 'calendar');
      const rows = await previewRows(app);
      assert.equal(rows.length, 16);
      assert.deepEqual(rows[0], ['2024-03-01', '07:00-15:00', 'Dagvagt', 'Dagvagt', 'Dagvagt', 'OPAQUE']);
      // The course matches no keyword: its own title, no function.
      const course = rows.find((row) => row[3] === 'Kursus i brandsikkerhed');
      assert.deepEqual(course, ['2024-03-12', '09:00-14:00', 'Kursus i brandsikkerhed', 'Kursus i brandsikkerhed', '—', 'OPAQUE']);

      const select = `select[data-event-fn="${COURSE_UID}"]`;
      const nightId = await app.execute(
        `return [...document.querySelector(arguments[0]).options].find((o) => o.textContent === 'Nattevagt').value`,
        [select],
      );
      await app.click(`${select} option[value="${nightId}"]`);
      await app.waitFor(async () => (await previewRows(app)).find((row) => row[3] === 'Kursus i brandsikkerhed')?.[2] === 'Nattevagt');
      const stored = (await storedState(app)).events.find((shift) => shift.uid === COURSE_UID);
      assert.equal(stored.functionId, nightId);

      app = await app.restart();
      assert.equal(await activeTab(app), 'calendar');
      const kept = await previewRows(app);
      assert.equal(kept.length, 16);
      assert.deepEqual(kept.find((row) => row[3] === 'Kursus i brandsikkerhed'),
        ['2024-03-12', '09:00-14:00', 'Nattevagt', 'Kursus i brandsikkerhed', 'Nattevagt', 'OOF']);
      assert.equal(await app.execute(`return document.querySelector(arguments[0]).value`, [select]), nightId);
      await app.click('[data-tab="import"]');
      assert.equal(await app.execute('return document.querySelector("#url").value'), ` ${feedUrl} `);
    } finally {
      await app?.quit();
      await cleanUp();
    }
  });
});

describe('import from a chosen file', () => {
  let folder;
  before(() => {
    folder = mkdtempSync(join(tmpdir(), 'lindvor-feed-'));
  });
  after(() => rmSync(folder, { recursive: true, force: true }));

  it('reads the file picked in the GTK chooser and replaces the shifts; a cancel changes nothing', { timeout: TIMEOUT }, async () => {
    const path = join(folder, 'vagter marts.ics');
    writeFileSync(path, [
      'BEGIN:VCALENDAR', 'VERSION:2.0',
      'BEGIN:VEVENT', 'UID:fil-1', 'DTSTART:20240402T070000', 'DTEND:20240402T150000', 'SUMMARY:Dagvagt på Ø-gangen', 'END:VEVENT',
      'BEGIN:VEVENT', 'UID:fil-2', 'DTSTART:20240403T230000', 'DTEND:20240404T070000', 'SUMMARY:Nattevagt', 'END:VEVENT',
      'END:VCALENDAR', '',
    ].join('\r\n'));
    const { profile, cleanUp } = await readableProfile();
    let app;
    try {
      app = await AppSession.start(profile);
      const shown = await appWindows(WINDOW_CLASS);

      await app.click('#importFile');
      const cancelled = await waitForNewWindow(WINDOW_CLASS, shown);
      await answerFileChooser(cancelled, null);
      await app.waitFor(async () => !(await appWindows(WINDOW_CLASS)).includes(cancelled));
      assert.deepEqual(await messageBoxTexts(profile), []);
      assert.equal(await activeTab(app), 'import');

      await app.click('#importFile');
      const chooser = await waitForNewWindow(WINDOW_CLASS, shown);
      await answerFileChooser(chooser, path);
      assert.equal(await waitForMessageBox(profile), `2${COUNT_TAIL}`);
      await closeMessageBoxes(profile);
      assert.equal(await activeTab(app), 'calendar');
      assert.deepEqual((await previewRows(app)).map((row) => row.slice(0, 4)), [
        ['2024-04-02', '07:00-15:00', 'Dagvagt', 'Dagvagt på Ø-gangen'],
        ['2024-04-03', '23:00-07:00', 'Nattevagt', 'Nattevagt'],
      ]);
      assert.deepEqual((await storedState(app)).events.map((shift) => shift.importStatus), ['new', 'new']);
    } finally {
      await app?.quit();
      await cleanUp();
    }
  });
});
