// The calendar preview of a year of shifts in the real web view: every row is laid
// out in the end, and a function chosen in one row changes that row alone, leaving
// the page as a full render of the same state shows it.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { STATE_KEY, activeTab, tableRows } from './lib/roster.mjs';
import { AppSession } from './lib/webdriver.mjs';

const TIMEOUT = 60_000;
const DAYS = 366;

/** A stored state with one night shift a day through 2024, each classified as the night function. */
function yearOfNights() {
  const functions = [
    { id: 'dag', name: 'Dagvagt', keywords: 'dagvagt', exportEvent: true, splitLines: [] },
    { id: 'nat', name: 'Nattevagt', keywords: 'nattevagt', exportEvent: true, busyStatus: 'OOF', splitLines: [] },
  ];
  const date = (day) => new Date(Date.UTC(2024, 0, 1 + day)).toISOString().slice(0, 10);
  const events = Array.from({ length: DAYS }, (_, day) => ({
    uid: `nat-${day}`,
    summary: 'Nattevagt',
    dtstart: `${date(day)} 22:00:00`,
    dtend: `${date(day + 1)} 06:00:00`,
    timeFrom: '22:00:00',
    timeTo: '06:00:00',
    functionId: 'nat',
    importStatus: 'new',
  }));
  return { functions, events, activeTab: 'import' };
}

/** Whether rows past the first screens are still held back, each table of them with its spacer. */
const holdsRows = (app) => app.execute('return !!document.querySelector("main .held-rows")');
const lastRowLaidOut = (app) => app.execute('return document.querySelector("main tbody tr:last-child").getClientRects().length > 0');

describe('calendar preview of a year of shifts', () => {
  it('lays out every row and patches only the chosen one, as a full render would show it', { timeout: TIMEOUT }, async () => {
    const app = await AppSession.start();
    try {
      await app.execute('localStorage.setItem(arguments[0], arguments[1]); location.reload();', [STATE_KEY, JSON.stringify(yearOfNights())]);
      await app.waitFor(async () => (await activeTab(app)) === 'import');
      await app.click('[data-tab="calendar"]');
      await app.waitFor(async () => !(await holdsRows(app)) && (await lastRowLaidOut(app)));
      assert.equal((await tableRows(app)).length, DAYS);

      // Mark every row and watch what changes, then choose the day function far down the table as a user does.
      await app.execute(`
        const rows = [...document.querySelectorAll("main tbody tr")];
        rows.forEach((row) => { row.keptFromBefore = true; });
        window.lindvorTouched = new Set();
        new MutationObserver((records) => records.forEach(({ target }) => {
          const row = (target.closest ? target : target.parentElement).closest("tbody tr");
          if (row) lindvorTouched.add(rows.indexOf(row));
        })).observe(document.querySelector("main tbody"), { subtree: true, childList: true, attributes: true, characterData: true });`);
      await app.click('select[data-event-fn="nat-300"] option[value="dag"]');
      await app.waitFor(async () => (await tableRows(app))[300][2] === 'Dagvagt');
      const kept = await app.execute('return [...document.querySelectorAll("main tbody tr")].map((row) => row.keptFromBefore === true)');
      assert.equal(kept.every(Boolean), true);
      assert.deepEqual(await app.execute('return [...lindvorTouched]'), [300]);
      assert.deepEqual((await tableRows(app))[300], ['2024-10-27', '22:00-06:00', 'Dagvagt', 'Nattevagt', 'Dagvagt', 'OPAQUE']);

      const updated = await app.execute('return document.querySelector("main").innerHTML');
      await app.click('[data-tab="import"]');
      await app.click('[data-tab="calendar"]');
      await app.waitFor(async () => !(await holdsRows(app)));
      assert.equal(await app.execute('return document.querySelector("main").innerHTML'), updated);
    } finally {
      await app.quit();
      app.profile.remove();
    }
  });
});

/** A stored state of `count` day shifts from 2024 on, two a day, unclassified, shown on the import view. */
function manyShifts(count) {
  const date = (day) => new Date(Date.UTC(2024, 0, 1 + day)).toISOString().slice(0, 10);
  const events = Array.from({ length: count }, (_, index) => {
    const day = date(Math.floor(index / 2));
    const [from, to] = index % 2 === 0 ? ['07:00', '15:00'] : ['15:00', '23:00'];
    return { uid: `v-${index}`, summary: 'Vagt', dtstart: `${day} ${from}:00`, dtend: `${day} ${to}:00`, timeFrom: `${from}:00`, timeTo: `${to}:00`, importStatus: 'new' };
  });
  return { functions: yearOfNights().functions, events, activeTab: 'import' };
}

/** Where the last row of the preview is, against the window and the page's end. */
const lastRowPlace = (app) =>
  app.execute(`const last = document.querySelector("main tbody tr:last-child").getBoundingClientRect();
    return { rows: document.querySelectorAll("main tbody tr").length, inView: last.top >= 0 && last.bottom <= innerHeight,
      atEnd: scrollY + innerHeight >= document.documentElement.scrollHeight - 1 };`);

describe('the end of a long calendar right after switching to it', () => {
  const COUNT = 4000;
  let app;

  before(async () => {
    app = await AppSession.start();
    await app.execute('localStorage.setItem(arguments[0], arguments[1]); location.reload();', [STATE_KEY, JSON.stringify(manyShifts(COUNT))]);
    await app.waitFor(async () => (await activeTab(app)) === 'import');
  });

  after(async () => {
    await app?.quit();
    app?.profile.remove();
  });

  // WebDriver key codes; the driver releases Control at the end of the call.
  const ends = [
    ['End', '\uE010'],
    ['Ctrl+End', '\uE009\uE010'],
  ];
  for (const [name, keys] of ends) {
    it(`lands on the last row with ${name}`, { timeout: TIMEOUT }, async () => {
      await app.click('[data-tab="import"]');
      await app.click('[data-tab="calendar"]');
      await app.keys(keys);
      await app.waitFor(async () => !(await holdsRows(app)));
      assert.deepEqual(await lastRowPlace(app), { rows: COUNT, inView: true, atEnd: true });
    });
  }

  it('lands on the last row when the page is scrolled to its end at once, as by the scroll bar', { timeout: TIMEOUT }, async () => {
    await app.click('[data-tab="import"]');
    await app.click('[data-tab="calendar"]');
    assert.equal(await holdsRows(app), true);
    await app.execute('scrollTo(0, document.documentElement.scrollHeight)');
    await app.waitFor(async () => !(await holdsRows(app)));
    assert.deepEqual(await lastRowPlace(app), { rows: COUNT, inView: true, atEnd: true });
  });
});
