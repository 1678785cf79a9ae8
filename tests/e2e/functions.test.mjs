// The functions road in the real app: a Tarvesk Tallora function list picked in
// the GTK chooser, the counts message, the cards in Danish order, and edits of a
// keyword field and a split line that survive a restart.

import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { describe, it } from 'node:test';

import { closeMessageBoxes, waitForMessageBox } from './lib/desktop.mjs';
import { activeTab, chooseFile, readableProfile, storedState } from './lib/roster.mjs';
import { AppSession } from './lib/webdriver.mjs';

const TIMEOUT = 60_000;
const TALLORA = fileURLToPath(new URL('../../page/tests/fixtures/tallora-functions.json', import.meta.url));
// WebDriver key codes. The driver releases Control only at the end of a call.
const SELECT_ALL = '\uE009a';
const TAB = '\uE004';

const cardNames = (app) =>
  app.execute('return [...document.querySelectorAll(".function-grid > .fn > input[data-field=name]")].map((field) => field.value)');

/** The id of the card whose name field holds `name`. */
const functionId = (app, name) =>
  app.execute(
    'return [...document.querySelectorAll(".fn > input[data-field=name]")].find((field) => field.value === arguments[0]).dataset.fn',
    [name],
  );

const fieldValue = (app, css) => app.execute('return document.querySelector(arguments[0]).value', [css]);

/** Replaces a text field's content as a user does and leaves it with Tab. */
async function retype(app, css, text) {
  await app.type(css, SELECT_ALL);
  await app.type(css, text + TAB);
  await app.waitFor(async () => (await fieldValue(app, css)) === text);
}

describe('function list import', () => {
  it('merges the chosen file, sorts the cards, and keeps edited keywords and split titles across a restart', { timeout: TIMEOUT }, async () => {
    const { profile, cleanUp } = await readableProfile();
    let app;
    try {
      app = await AppSession.start(profile);
      await app.click('[data-tab="functions"]');
      assert.deepEqual(await cardNames(app), ['Dagvagt', 'Aftenvagt', 'Nattevagt']);

      await chooseFile(app, '#importFnsJson', TALLORA);
      assert.equal(await waitForMessageBox(profile), '3 funktioner tilføjet, 1 opdateret, 0 uændrede.');
      await closeMessageBoxes(profile);
      // Danish order: Ø after the other letters, and "Aa" is Å, the last one.
      const sorted = ['Aftenvagt', 'Dagvagt', 'Kursus', 'Nattevagt', 'Øvelse', 'Aarhus kursus'];
      assert.deepEqual(await cardNames(app), sorted);
      assert.equal(await activeTab(app), 'functions');

      const course = await functionId(app, 'Kursus');
      const drill = await functionId(app, 'Øvelse');
      const keywords = `input[data-fn="${course}"][data-field="keywords"]`;
      const secondTitle = `input[data-split="${drill}"][data-index="1"][data-field="title"]`;
      assert.equal(await fieldValue(app, keywords), 'kursus, uddannelse');
      assert.equal(await fieldValue(app, `input[data-split="${drill}"][data-index="0"][data-field="title"]`), 'Formiddag');

      // Stored as typed, doubled blank and all.
      await retype(app, keywords, 'kursus,  brandøvelse');
      await retype(app, secondTitle, 'Eftermiddag i hal 3');
      const stored = await storedState(app);
      assert.equal(stored.functions.find((fn) => fn.id === course).keywords, 'kursus,  brandøvelse');
      assert.deepEqual(stored.functions.find((fn) => fn.id === drill).splitLines.map((line) => line.title), ['Formiddag', 'Eftermiddag i hal 3']);

      app = await app.restart();
      assert.equal(await activeTab(app), 'functions');
      assert.deepEqual(await cardNames(app), sorted);
      // A stored function's keywords load as they were typed.
      assert.equal(await fieldValue(app, keywords), 'kursus,  brandøvelse');
      assert.equal(await fieldValue(app, secondTitle), 'Eftermiddag i hal 3');
    } finally {
      await app?.quit();
      await cleanUp();
    }
  });
});
