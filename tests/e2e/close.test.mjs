// The window's close button: what was typed into a field and not yet handed in
// is kept across a restart, and a page that does not answer never keeps the
// window open. The app is the test's own child, so its exit code is seen.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { storedState } from './lib/roster.mjs';
import { AppSession, newProfile } from './lib/webdriver.mjs';
import { clickWindow, requestClose, waitForWindow } from './lib/x11.mjs';
import { rosterState, seed, showView } from './style_fixture.mjs';

const TIMEOUT = 60_000;
const NAME = 'input[data-fn="fn-nat"][data-field="name"]';

const storedName = async (app) => (await storedState(app)).functions.find((fn) => fn.id === 'fn-nat').name;
const shownName = (app) => app.execute('return document.querySelector(arguments[0]).value', [NAME]);

/** The month's shifts many times over: a state of about 1.5 MB, a write the storage takes a while over. */
function largeRoster() {
  const state = rosterState('functions');
  state.events = Array.from({ length: 200 }, (_, copy) => state.events.map((shift) => ({ ...shift, uid: `${shift.uid}-${copy}` }))).flat();
  return state;
}

describe('closing the window', () => {
  for (const [roster, state] of [['a month', rosterState('functions')], ['a large roster', largeRoster()]]) {
    it(`keeps a name typed right before the close button across a restart, with ${roster} stored`, { timeout: TIMEOUT }, async () => {
      const profile = newProfile();
      let app = await AppSession.launch(profile);
      try {
        await seed(app, state);
        await showView(app, 'functions');
        await app.execute('document.querySelector(arguments[0]).scrollIntoView({ block: "center" })', [NAME]);
        await app.click(NAME);
        await app.keys(' EKSTRA');
        assert.equal(await shownName(app), 'Nattevagt EKSTRA');
        assert.equal(await storedName(app), 'Nattevagt', 'the field has not handed in its text before the close');

        await requestClose(await waitForWindow('Tarvesk Lindvor'));
        assert.deepEqual(await app.exited, { code: 0, signal: null });
        await app.quit();

        app = await AppSession.launch(profile);
        assert.equal(await storedName(app), 'Nattevagt EKSTRA');
        assert.equal(await shownName(app), 'Nattevagt EKSTRA');
      } finally {
        await app.quit();
        profile.remove();
      }
    });
  }

  it('ends with 0 while the page is still busy in a script, however often the close is asked', { timeout: TIMEOUT }, async () => {
    const profile = newProfile();
    const app = await AppSession.launch(profile);
    // Far longer than the window waits for the page, and bounded should the app outlive the test.
    const busy = 30_000;
    try {
      const windowId = await waitForWindow('Tarvesk Lindvor');
      await app.execute(`const busy = arguments[0];
        window.addEventListener('mousedown', () => { const end = Date.now() + busy; while (Date.now() < end) {} }, { once: true, capture: true });`, [busy]);
      const pressed = Date.now();
      // The window hands the press to the page before the close requests that follow it.
      await clickWindow(windowId, 5, 5);
      await requestClose(windowId, 2);
      assert.deepEqual(await app.exited, { code: 0, signal: null });
      assert.ok(Date.now() - pressed < busy / 2, 'the app ended long before the page was done');
    } finally {
      await app.quit();
      profile.remove();
    }
  });
});
