// The focus and what is typed, in the real web view with real keys: the focus stays
// with its shift or function when rows and cards move, a day-off row undoes every key,
// and text typed while an import lands is kept.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { createServer } from 'node:http';
import { promisify } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, describe, it } from 'node:test';

import { appWindows } from './lib/desktop.mjs';
import { WINDOW_CLASS, activeTab, storedState } from './lib/roster.mjs';
import { AppSession } from './lib/webdriver.mjs';
import { rosterFunction, seed, showView, splitLine } from './style_fixture.mjs';

const run = promisify(execFile);
const TIMEOUT = 60_000;
// WebDriver key codes.
const DOWN = '\uE015';
const SPACE = ' ';

// In the order of the choice: "—", Dagvagt, Delt, Nattevagt, Administration.
const FUNCTIONS = [
  rosterFunction('dag', 'Dagvagt', 'dag'),
  rosterFunction('delt', 'Delt', '', { splitLines: [splitLine('Middag', '12:00', '13:00'), splitLine('Eftermiddag', '14:00', '15:00')] }),
  rosterFunction('nat', 'Nattevagt', 'nat'),
  rosterFunction('adm', 'Administration', ''),
];

const shift = (uid, date, from, to, functionId) => ({
  uid,
  summary: uid,
  dtstart: `${date} ${from}:00`,
  dtend: `${date} ${to}:00`,
  timeFrom: `${from}:00`,
  timeTo: `${to}:00`,
  functionId,
  importStatus: 'new',
});

/** A week of shifts; S and T share the first day, and 2025-03-04 is a day off. */
function week() {
  const events = [shift('S', '2025-03-03', '07:00', '15:00', 'dag'), shift('T', '2025-03-03', '10:00', '18:00', 'dag')];
  for (const day of ['05', '06', '07', '08', '09']) events.push(shift(`U${day}`, `2025-03-${day}`, '07:00', '15:00', 'dag'));
  return {
    url: '',
    events,
    functions: FUNCTIONS,
    dateFrom: '2025-03-03',
    dateTo: '2025-03-09',
    updatedOnly: false,
    exportCategory: 'Fra Karvolt',
    exportFreeText: '',
    includeFreeDays: true,
    activeTab: 'calendar',
  };
}

/** What has the focus: its data attributes, or its tag when it has none. */
const focused = (app) =>
  app.execute('const el = document.activeElement; return Object.keys(el.dataset).length ? { ...el.dataset } : el.tagName;');

/** The original title and the time of each row of the preview. */
const rowsShown = (app) =>
  app.execute('return [...document.querySelectorAll("main tbody tr")].map((row) => row.cells[3].textContent + " " + row.cells[1].textContent)');

const focusControl = (app, css) => app.execute('document.querySelector(arguments[0]).focus()', [css]);

/** Windows of the app titled as its message boxes and questions are. */
async function dialogs() {
  try {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '^Tarvesk Lindvor$']);
    return stdout.trim().split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

describe('the focus with its record, in the real web view', () => {
  let app;

  before(async () => {
    app = await AppSession.start();
  });

  after(async () => {
    await app?.quit();
    app?.profile.remove();
  });

  it('keeps the focus on a shift split past another, so the next key changes that shift alone', { timeout: TIMEOUT }, async () => {
    await seed(app, week());
    await focusControl(app, 'select[data-event-fn="S"]');
    await app.keys(DOWN);
    await app.waitFor(async () => (await storedState(app)).events[0].functionId === 'delt');
    assert.deepEqual((await rowsShown(app)).slice(0, 3), ['T 10:00-18:00', 'S 12:00-13:00', 'S 14:00-15:00']);
    assert.deepEqual(await focused(app), { eventFn: 'S' });
    assert.equal(await app.execute('return document.activeElement === document.querySelector(\'select[data-event-fn="S"]\')'), true);

    await app.keys(DOWN);
    await app.waitFor(async () => (await storedState(app)).events[0].functionId === 'nat');
    const stored = await storedState(app);
    assert.deepEqual(stored.events.map((event) => [event.uid, event.functionId]).slice(0, 2), [['S', 'nat'], ['T', 'dag']]);
    assert.deepEqual(await focused(app), { eventFn: 'S' });
  });

  it('undoes every key on a day-off row, however many in a row', { timeout: TIMEOUT }, async () => {
    await seed(app, week());
    const dayOff = 'select[data-event-fn="fri-2025-03-04"]';
    await focusControl(app, dayOff);
    const shownChoice = () => app.execute('return document.querySelector(arguments[0]).selectedOptions[0].textContent', [dayOff]);
    for (let press = 1; press <= 3; press++) {
      await app.keys(DOWN);
      // Each key is handled before the next WebDriver command runs; a key left on screen shows at once.
      await sleep(100);
      assert.equal(await shownChoice(), '—', `after Down number ${press}`);
      assert.deepEqual(await focused(app), { eventFn: 'fri-2025-03-04' });
    }
    await app.keys('dd');
    await sleep(100);
    assert.equal(await shownChoice(), '—', 'after typing d, d');
    assert.deepEqual((await storedState(app)).events, week().events);
  });

  it('gives the focus to nothing when a function that is not last is deleted', { timeout: TIMEOUT }, async () => {
    await seed(app, { ...week(), activeTab: 'functions' });
    await focusControl(app, '[data-delete-fn="delt"]');
    const before = await dialogs();
    await app.keys(SPACE);
    const question = await app.waitFor(async () => (await dialogs()).find((id) => !before.includes(id)));
    await run('xdotool', ['windowfocus', '--sync', question]);
    await run('xdotool', ['key', '--clearmodifiers', 'alt+y']);
    await app.waitFor(async () => (await storedState(app)).functions.length === 3);
    assert.equal(await focused(app), 'BODY');
    // Another key asks about no other function.
    await app.keys(SPACE);
    await sleep(500);
    assert.deepEqual(await dialogs(), before);
    assert.deepEqual((await storedState(app)).functions.map((fn) => fn.id), ['dag', 'nat', 'adm']);
  });
});

/** A year of two shifts a day, the second starting later; `late` is a split function whose one line starts late at night. */
function yearOfShifts() {
  const date = (day) => new Date(Date.UTC(2025, 0, 1 + day)).toISOString().slice(0, 10);
  const events = Array.from({ length: 730 }, (_, index) =>
    shift(`v${index}`, date(Math.floor(index / 2)), index % 2 === 0 ? '07:00' : '10:00', '15:00', 'dag'),
  );
  const late = rosterFunction('sen', 'Sen', '', { splitLines: [splitLine('Sent', '21:00', '22:00')] });
  return { ...week(), events, functions: [FUNCTIONS[0], late], dateFrom: '', dateTo: '', includeFreeDays: false };
}

/**
 * Picks the option after the chosen one in a select as the mouse does: a click on the
 * select opens its list, and the list takes the pick.
 */
async function pickNextWithMouse(app, css) {
  const [x, y] = await app.execute(
    `const select = document.querySelector(arguments[0]);
     select.scrollIntoView({ block: 'center' });
     const box = select.getBoundingClientRect();
     return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];`,
    [css],
  );
  const [window] = await appWindows(WINDOW_CLASS);
  const { stdout } = await run('xdotool', ['getwindowgeometry', '--shell', window]);
  const origin = Object.fromEntries(stdout.trim().split('\n').map((line) => line.split('=')).map(([key, value]) => [key, Number(value)]));
  await run('xdotool', ['mousemove', '--sync', String(origin.X + x), String(origin.Y + y), 'click', '1']);
  // The list builds its items after it shows.
  await sleep(700);
  await run('xdotool', ['key', 'Down', 'Return']);
}

describe('a mouse pick far down a year of shifts', () => {
  it('moves the shift\'s row and keeps the focus on its choice, in view', { timeout: TIMEOUT }, async () => {
    const app = await AppSession.start();
    try {
      await seed(app, { ...yearOfShifts(), activeTab: 'import' });
      await showView(app, 'calendar');
      await app.waitFor(async () => app.execute('return !document.querySelector("main .held-rows")'));
      await pickNextWithMouse(app, 'select[data-event-fn="v600"]');
      await app.waitFor(async () => (await storedState(app)).events[600].functionId === 'sen');
      const focus = await app.execute(
        `const select = document.activeElement;
         const box = select.getBoundingClientRect();
         const rows = [...document.querySelectorAll('main tbody tr')];
         return { shift: select.dataset.eventFn, row: rows.findIndex((row) => row.contains(select)), inView: box.top >= 0 && box.bottom <= innerHeight };`,
      );
      // Its one line at 21:00 puts it after the day's other shift.
      assert.deepEqual(focus, { shift: 'v600', row: 601, inView: true });
    } finally {
      await app.quit();
      app.profile.remove();
    }
  });
});

/** A feed server that answers after `delay` ms, so the user can type meanwhile. */
async function slowFeed(body, delay) {
  const server = createServer((_request, response) => {
    setTimeout(() => {
      response.writeHead(200, { 'Content-Type': 'text/calendar; charset=utf-8' });
      response.end(body);
    }, delay);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { url: `http://127.0.0.1:${server.address().port}/vagter.ics`, close: () => new Promise((done) => server.close(done)) };
}

describe('text typed while an import lands', () => {
  it('is handed in before the import takes the functions view away', { timeout: TIMEOUT }, async () => {
    const feed = await slowFeed(
      'BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Aftenvagt\r\nDTSTART:20250310T150000\r\nDTEND:20250310T230000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n',
      2000,
    );
    const app = await AppSession.start();
    try {
      await seed(app, { ...week(), url: feed.url, activeTab: 'import' });
      await app.click('#importUrl');
      await showView(app, 'functions');
      const keywords = 'input[data-fn="nat"][data-field="keywords"]';
      await app.click(keywords);
      await app.keys(', nattevagt');
      await app.waitFor(async () => (await activeTab(app)) === 'calendar');
      const stored = await storedState(app);
      assert.equal(stored.functions.find((fn) => fn.id === 'nat').keywords, 'nat, nattevagt');
      assert.deepEqual(stored.events.map((event) => event.uid), ['a']);
    } finally {
      await app.quit();
      app.profile.remove();
      await feed.close();
    }
  });
});
