// The export road in the real app: range and free days, the GTK save dialog,
// the written calendar file, and the file scope around the chosen path.

import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { closeMessageBoxes, waitForMessageBox } from './lib/desktop.mjs';
import { COUNT_TAIL, chooseFile, importFeedUrl, readableProfile, serveCalendar, tableRows } from './lib/roster.mjs';
import { AppSession } from './lib/webdriver.mjs';

const TIMEOUT = 60_000;
const MARCH = readFileSync(new URL('../../page/tests/fixtures/karvolt-march-2024.ics', import.meta.url), 'utf8');

/** Sets a date field as the date picker does: new value, then a change event. */
const setDate = (app, id, value) =>
  app.execute(
    `const field = document.getElementById(arguments[0]);
     field.value = arguments[1];
     field.dispatchEvent(new Event('change', { bubbles: true }));`,
    [id, value],
  );

/** VEVENT blocks of a calendar text as lists of lines. */
function events(text) {
  return [...text.matchAll(/BEGIN:VEVENT\r\n([\s\S]*?)END:VEVENT\r\n/g)].map((match) => match[1].split('\r\n').slice(0, -1));
}

const property = (lines, name) => lines.find((line) => line.startsWith(`${name}:`))?.slice(name.length + 1);

describe('export to a calendar file', () => {
  let feed;
  let folder;
  before(async () => {
    feed = await serveCalendar(MARCH);
    folder = mkdtempSync(join(tmpdir(), 'lindvor-export-'));
  });
  after(async () => {
    await feed?.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('writes one VEVENT per export post, free days included, into the file named in the save dialog', { timeout: TIMEOUT }, async () => {
    const { profile, cleanUp } = await readableProfile();
    const target = join(folder, 'marts eksport.ics');
    let app;
    try {
      app = await AppSession.start(profile);
      assert.equal(await importFeedUrl(app, profile, feed.url), `16${COUNT_TAIL}`);

      await app.click('[data-tab="export"]');
      await setDate(app, 'dateFrom', '2024-03-01');
      await setDate(app, 'dateTo', '2024-03-10');
      await app.click('#includeFreeDays');
      await app.waitFor(() => app.execute('return document.getElementById("includeFreeDays").checked'));
      assert.match(await app.text('main p:not(.muted)'), /^Eksporten indeholder 10 VEVENT-poster\./);

      await app.click('[data-tab="exportposts"]');
      const posts = await tableRows(app);
      assert.deepEqual(posts.map(([date, time, title, , , type]) => [date, time, title, type]), [
        ['2024-03-01', '07:00-15:00', 'Dagvagt', 'normal'],
        ['2024-03-02', '15:00-23:00', 'Aftenvagt', 'normal'],
        ['2024-03-03', '08:00-16:00', 'Fri', 'fri'],
        ['2024-03-04', '23:00-07:00', 'Nattevagt', 'normal'],
        ['2024-03-05', '23:00-07:00', 'Nattevagt', 'normal'],
        ['2024-03-06', '08:00-16:00', 'Fri', 'fri'],
        ['2024-03-07', '07:30-15:30', 'Dagvagt', 'normal'], // times from the description
        ['2024-03-08', '07:00-15:00', 'Dagvagt', 'normal'],
        ['2024-03-09', '08:00-16:00', 'Fri', 'fri'],
        ['2024-03-10', '08:00-16:00', 'Fri', 'fri'],
      ]);

      await app.click('[data-tab="export"]');
      await chooseFile(app, '#saveExport', target);
      assert.equal(await waitForMessageBox(profile), 'ICS-filen er gemt.');
      await closeMessageBoxes(profile);

      const text = readFileSync(target, 'utf8');
      assert.ok(text.startsWith('BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tarvesk Lindvor//DA\r\nCALSCALE:GREGORIAN\r\nMETHOD:PUBLISH\r\n'));
      assert.ok(text.endsWith('\r\nEND:VCALENDAR\r\n'));
      assert.doesNotMatch(text, /[^\r]\n|\r(?!\n)/, 'every line ends with CRLF');
      const written = events(text);
      assert.deepEqual(written.map((lines) => property(lines, 'SUMMARY')), posts.map((row) => row[2]));
      for (const lines of written) {
        assert.match(lines[0], /^UID:./);
        assert.match(lines[1], /^DTSTAMP:\d{8}T\d{6}Z$/);
        assert.match(property(lines, 'DTSTART'), /^\d{8}T\d{6}Z$/);
        assert.match(property(lines, 'DTEND'), /^\d{8}T\d{6}Z$/);
      }
      const byUid = new Map(written.map((lines) => [property(lines, 'UID'), lines]));
      const freeDay = byUid.get('fri-2024-03-03');
      assert.deepEqual(
        ['DTSTART', 'DTEND', 'CATEGORIES', 'X-MICROSOFT-CDO-BUSYSTATUS', 'DESCRIPTION', 'LAST-MODIFIED'].map((name) => property(freeDay, name)),
        ['20240303T070000Z', '20240303T150000Z', 'Fri', 'OOF', undefined, undefined],
      );
      assert.deepEqual([...byUid.keys()].filter((uid) => uid.startsWith('fri-')), ['fri-2024-03-03', 'fri-2024-03-06', 'fri-2024-03-09', 'fri-2024-03-10']);
      // A night shift keeps its two dates; Copenhagen is at +01:00 in early March.
      const night = byUid.get('karvolt-20240304@vagtplan.example');
      assert.deepEqual(['DTSTART', 'DTEND', 'CATEGORIES'].map((name) => property(night, name)), ['20240304T220000Z', '20240305T060000Z', 'Fra Karvolt']);

      // The named file is in this run's scope, both ways; a file beside it is not.
      const answer = await app.invoke('plugin:fs|read_text_file', { path: target });
      assert.equal(Buffer.from(answer.value.bytes).toString('utf8'), text);
      const beside = join(folder, 'andet.ics');
      writeFileSync(beside, 'BEGIN:VCALENDAR\r\n');
      assert.deepEqual(await app.invoke('plugin:fs|read_text_file', { path: beside }), { error: `forbidden path: ${beside}` });

      // Admissions end with the process.
      app = await app.restart();
      assert.deepEqual(await app.invoke('plugin:fs|read_text_file', { path: target }), { error: `forbidden path: ${target}` });
    } finally {
      await app?.quit();
      await cleanUp();
    }
  });

  it('shows a write the folder refuses, and never that the file is saved', { timeout: TIMEOUT }, async () => {
    const { profile, cleanUp } = await readableProfile();
    // Not even root may create a file in /proc, so the refusal holds however the tests run.
    const target = '/proc/lindvor-eksport.ics';
    let app;
    try {
      app = await AppSession.start(profile);
      await app.click('[data-tab="export"]');
      await chooseFile(app, '#saveExport', target);
      const message = await waitForMessageBox(profile);
      await closeMessageBoxes(profile);
      assert.match(message, /^Kunne ikke gemme ICS-filen: \S/);
      assert.ok(!existsSync(target));
    } finally {
      await app?.quit();
      await cleanUp();
    }
  });
});
