// The import road in the real app: a feed from a local server or from a file
// chosen in the GTK file chooser, the calendar preview, the count message, a
// corrected function that survives a restart.

import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { appWindows, closeMessageBoxes, messageBoxTexts, waitForMessageBox } from './lib/desktop.mjs';
import {
  COUNT_TAIL, WINDOW_CLASS, activeTab, chooseFile, importFeedUrl, readableProfile, serveCalendar, storedState, tableRows,
} from './lib/roster.mjs';
import { AppSession } from './lib/webdriver.mjs';

const TIMEOUT = 60_000;
const MARCH = readFileSync(new URL('../../page/tests/fixtures/karvolt-march-2024.ics', import.meta.url), 'utf8');
const COURSE_UID = 'karvolt-20240312@vagtplan.example';
const COURSE = 'Kursus i brandsikkerhed';

describe('import from a feed URL', () => {
  let feed;
  let loginPage;
  before(async () => {
    feed = await serveCalendar(MARCH);
    loginPage = await serveCalendar('<!doctype html><html><body><form>Log ind</form></body></html>', 'text/html');
  });
  after(async () => {
    await feed?.close();
    await loginPage?.close();
  });

  it('shows the preview and the count, keeps a corrected function across a restart and past a login page', { timeout: TIMEOUT }, async () => {
    const { profile, cleanUp } = await readableProfile();
    let app;
    try {
      app = await AppSession.start(profile);
      assert.equal(await activeTab(app), 'import');
      // Blanks around the address are the user's; only the download trims them.
      assert.equal(await importFeedUrl(app, profile, ` ${feed.url} `), `16${COUNT_TAIL}`);
      assert.deepEqual(feed.requests.at(-1), {
        url: '/vagtplan.ics',
        userAgent: 'Tarvesk Lindvor/0.1',
        accept: 'text/calendar, application/octet-stream, text/plain',
      });
      assert.equal(await activeTab(app), 'calendar');
      const rows = await tableRows(app);
      assert.equal(rows.length, 16);
      assert.deepEqual(rows[0], ['2024-03-01', '07:00-15:00', 'Dagvagt', 'Dagvagt', 'Dagvagt', 'OPAQUE']);
      // The course matches no keyword: its own title, no function.
      assert.deepEqual(rows.find((row) => row[3] === COURSE), ['2024-03-12', '09:00-14:00', COURSE, COURSE, '—', 'OPAQUE']);

      const select = `select[data-event-fn="${COURSE_UID}"]`;
      const nightId = await app.execute(
        `return [...document.querySelector(arguments[0]).options].find((o) => o.textContent === 'Nattevagt').value`,
        [select],
      );
      await app.click(`${select} option[value="${nightId}"]`);
      await app.waitFor(async () => (await tableRows(app)).find((row) => row[3] === COURSE)?.[2] === 'Nattevagt');
      assert.equal((await storedState(app)).events.find((shift) => shift.uid === COURSE_UID).functionId, nightId);

      app = await app.restart();
      assert.equal(await activeTab(app), 'calendar');
      const kept = await tableRows(app);
      assert.equal(kept.length, 16);
      assert.deepEqual(kept.find((row) => row[3] === COURSE), ['2024-03-12', '09:00-14:00', 'Nattevagt', COURSE, 'Nattevagt', 'OOF']);
      assert.equal(await app.execute('return document.querySelector(arguments[0]).value', [select]), nightId);
      await app.click('[data-tab="import"]');
      assert.equal(await app.execute('return document.querySelector("#url").value'), ` ${feed.url} `);

      // An expired feed link answers 200 with a login page: the shifts and the correction stay.
      // Emptied as the keyboard does it, so the field hands in its text.
      await app.execute('const url = document.querySelector("#url"); url.value = ""; url.dispatchEvent(new Event("input", { bubbles: true }));');
      assert.equal(
        await importFeedUrl(app, profile, loginPage.url),
        'Kunne ikke hente kalender: Svaret indeholder ingen kalender (BEGIN:VCALENDAR mangler).',
      );
      assert.equal(await activeTab(app), 'import');
      const stored = await storedState(app);
      assert.equal(stored.events.length, 16);
      assert.equal(stored.events.find((shift) => shift.uid === COURSE_UID).functionId, nightId);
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

  it('imports the file picked in the GTK chooser; a cancelled chooser and a file of unreadable entries change nothing', { timeout: TIMEOUT }, async () => {
    const path = join(folder, 'vagter marts.ics');
    const withoutUids = join(folder, 'skema.ics');
    writeFileSync(withoutUids, [
      'BEGIN:VCALENDAR', 'PRODID:-//Skema//DA',
      'BEGIN:VEVENT', 'SUMMARY:Dansk', 'DTSTART:20240402T080000', 'DTEND:20240402T090000', 'END:VEVENT',
      'END:VCALENDAR', '',
    ].join('\r\n'));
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
      const cancelled = await chooseFile(app, '#importFile', null);
      await app.waitFor(async () => !(await appWindows(WINDOW_CLASS)).includes(cancelled));
      assert.deepEqual(await messageBoxTexts(profile), []);
      assert.equal(await activeTab(app), 'import');

      await chooseFile(app, '#importFile', path);
      assert.equal(await waitForMessageBox(profile), `2${COUNT_TAIL}`);
      await closeMessageBoxes(profile);
      assert.equal(await activeTab(app), 'calendar');
      assert.deepEqual((await tableRows(app)).map((row) => row.slice(0, 4)), [
        ['2024-04-02', '07:00-15:00', 'Dagvagt', 'Dagvagt på Ø-gangen'],
        ['2024-04-03', '23:00-07:00', 'Nattevagt', 'Nattevagt'],
      ]);
      assert.deepEqual((await storedState(app)).events.map((shift) => shift.importStatus), ['new', 'new']);

      await app.click('[data-tab="import"]');
      await chooseFile(app, '#importFile', withoutUids);
      assert.equal(
        await waitForMessageBox(profile),
        'Kunne ikke indlæse filen: Ingen af filens poster kunne læses (UID, DTSTART eller DTEND mangler eller kan ikke læses).',
      );
      await closeMessageBoxes(profile);
      assert.equal(await activeTab(app), 'import');
      assert.deepEqual((await storedState(app)).events.map((shift) => shift.uid), ['fil-1', 'fil-2']);
    } finally {
      await app?.quit();
      await cleanUp();
    }
  });
});
