// Shared steps of the roster roads: a readable profile, a local feed server,
// the page's stored state and the rows of its tables.

import { createServer } from 'node:http';
import { basename } from 'node:path';

import { answerFileChooser, appWindows, closeMessageBoxes, enableAccessibility, waitForMessageBox, waitForNewWindow } from './desktop.mjs';
import { e2eBinary, newProfile } from './webdriver.mjs';

export const WINDOW_CLASS = basename(e2eBinary);
export const COUNT_TAIL = ' poster indlæst. Tidligere importerede poster er fjernet og importen er lavet forfra.';

/** A profile whose message boxes can be read; the app runs at Danish time. */
export async function readableProfile() {
  const profile = newProfile();
  profile.env.TZ = 'Europe/Copenhagen';
  const stopBus = await enableAccessibility(profile);
  return { profile, cleanUp: async () => { await stopBus(); profile.remove(); } };
}

/** A server on 127.0.0.1 answering every GET with `body`; `requests` records what came. */
export async function serveCalendar(body, contentType = 'text/calendar; charset=utf-8') {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push({ url: req.url, userAgent: req.headers['user-agent'], accept: req.headers.accept });
    res.writeHead(200, { 'Content-Type': contentType });
    res.end(body);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    url: `http://127.0.0.1:${server.address().port}/vagtplan.ics`,
    requests,
    close: () => new Promise((done) => server.close(done)),
  };
}

export const STATE_KEY = 'tarvesk-lindvor-state-v4';
export const storedState = (app) => app.execute('return JSON.parse(localStorage.getItem(arguments[0]))', [STATE_KEY]);
export const activeTab = (app) => app.execute('return document.querySelector(".tab.active").dataset.tab');

/** The cell texts of the first table's body rows in the view; a select gives its chosen option's text. */
export const tableRows = (app) =>
  app.execute(`return [...document.querySelectorAll('main table:first-of-type tbody tr')].map((row) =>
    [...row.cells].map((cell) => cell.querySelector('select')
      ? cell.querySelector('select').selectedOptions[0].textContent
      : cell.textContent))`);

/** Imports `url` through the import view and returns the count message, closed. */
export async function importFeedUrl(app, profile, url) {
  await app.click('[data-tab="import"]');
  await app.type('#url', url);
  await app.click('#importUrl');
  const message = await waitForMessageBox(profile);
  await closeMessageBoxes(profile);
  return message;
}

/** Clicks `button`, answers the file chooser it opens with `path` (null cancels). */
export async function chooseFile(app, button, path) {
  const shown = await appWindows(WINDOW_CLASS);
  await app.click(button);
  const chooser = await waitForNewWindow(WINDOW_CLASS, shown);
  await answerFileChooser(chooser, path);
  return chooser;
}
