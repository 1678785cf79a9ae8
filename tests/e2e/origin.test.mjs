// The page never leaves its origin: every way of navigating away is refused
// before a request goes out, no window opens, and no other frame gets the bridge.

import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { appWindows, dropUri } from './lib/desktop.mjs';
import { WINDOW_CLASS, serveCalendar } from './lib/roster.mjs';
import { AppSession } from './lib/webdriver.mjs';

const TIMEOUT = 60_000;
const REFUSED_NAVIGATION = 'lindvor: refused a navigation away from the page origin';
const REFUSED_WINDOW = 'lindvor: refused to open a new window';

describe('page origin', () => {
  let app;
  let remote;
  let folder;

  before(async () => {
    remote = await serveCalendar('<h1>remote</h1>');
    folder = mkdtempSync(join(tmpdir(), 'lindvor-origin-'));
    app = await AppSession.start();
  });

  after(async () => {
    await app?.quit();
    app?.profile.remove();
    await remote?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const notes = (text) => app.stderr().split('\n').filter((line) => line === text).length;

  // Acts, waits for the app's note of the refusal, then checks that the page
  // is still the app's own and that nothing reached the remote server. A gesture
  // the display may not deliver (a synthesized drag) gets `attempts` tries.
  async function refused(note, act, attempts = 1) {
    const before = notes(note);
    for (let attempt = 1; ; attempt += 1) {
      await act();
      try {
        await app.waitFor(() => notes(note) > before, { timeout: attempts > 1 ? 4000 : 10000 });
        break;
      } catch (error) {
        if (attempt >= attempts) throw error;
      }
    }
    assert.equal(await app.execute('return location.href'), 'lindvor://localhost/');
    assert.equal(await app.text('header h1'), 'Tarvesk Lindvor');
    assert.equal(await app.execute('return typeof window.__lindvorBridge.invoke'), 'function');
    assert.deepEqual(remote.requests, []);
  }

  const addToPage = (html) => app.execute('document.body.insertAdjacentHTML("beforeend", arguments[0])', [html]);

  const scripted = [
    ['location.href set to a loopback page', () => app.execute('location.href = arguments[0]', [remote.url])],
    ['a clicked link', async () => {
      await addToPage(`<a id="awayLink" href="${remote.url}">away</a>`);
      await app.click('#awayLink');
    }],
    ['a posted form', () => app.execute(
      `const form = Object.assign(document.createElement('form'), { method: 'post', action: arguments[0] });
       document.body.append(form);
       form.submit();`,
      [remote.url],
    )],
    ['a frame of a loopback page', () => addToPage(`<iframe src="${remote.url}"></iframe>`)],
  ];
  for (const [name, act] of scripted) {
    it(`refuses ${name}`, { timeout: TIMEOUT }, () => refused(REFUSED_NAVIGATION, act));
  }

  it('opens no new window for a link with a target', { timeout: TIMEOUT }, async () => {
    const windows = await appWindows(WINDOW_CLASS);
    await refused(REFUSED_WINDOW, async () => {
      await addToPage(`<a id="newWindowLink" href="${remote.url}" target="_blank">new window</a>`);
      await app.click('#newWindowLink');
    });
    assert.deepEqual(await appWindows(WINDOW_CLASS), windows);
  });

  it('refuses a dropped link and a dropped file', { timeout: TIMEOUT }, async () => {
    const file = join(folder, 'vagtplan.ics');
    writeFileSync(file, 'BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n');
    const [windowId] = await appWindows(WINDOW_CLASS);
    for (const uri of [remote.url, `file://${file}`]) {
      // Now and then the view takes up no drag that follows one just ended.
      await refused(REFUSED_NAVIGATION, () => dropUri(windowId, uri), 3);
    }
  });

  it('keeps the bridge out of a frame of another origin', { timeout: TIMEOUT }, async () => {
    const seen = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.addEventListener('message', (event) => done(event.data), { once: true });
       const frame = document.createElement('iframe');
       frame.sandbox = 'allow-scripts';
       frame.srcdoc = '<script>parent.postMessage(typeof window.__lindvorBridge, "*")<' + '/script>';
       document.body.append(frame);`,
    );
    assert.equal(seen, 'undefined');
  });
});
