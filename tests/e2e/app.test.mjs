// The real app under Xvfb: start, the page frame, persistence across restarts,
// exit on close, one instance per session.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { basename } from 'node:path';
import { after, describe, it } from 'node:test';

import { appWindows, enableSessionBus } from './lib/desktop.mjs';
import { activeTab } from './lib/roster.mjs';
import { AppSession, newProfile, productBinary } from './lib/webdriver.mjs';
import { focusRootWindow, requestClose, waitForFocus, waitForWindow } from './lib/x11.mjs';

const TIMEOUT = 60_000;

describe('app start-up', () => {
  const profile = newProfile();
  after(() => profile.remove());

  it('shows the header and the five tabs', { timeout: TIMEOUT }, async () => {
    const app = await AppSession.start(profile);
    try {
      assert.equal(await app.text('header h1'), 'Tarvesk Lindvor');
      const tabs = await app.execute('return [...document.querySelectorAll("[data-tab]")].map((b) => b.dataset.tab)');
      assert.deepEqual(tabs, ['import', 'calendar', 'functions', 'exportposts', 'export']);
      assert.equal(await app.execute('return location.href'), 'lindvor://localhost/');
      assert.equal(await app.execute('return typeof window.__lindvorBridge.invoke'), 'function');
    } finally {
      await app.quit();
    }
  });

  it('keeps the chosen tab across a restart of the process', { timeout: TIMEOUT }, async () => {
    let app = await AppSession.start(profile);
    try {
      await app.click('[data-tab="functions"]');
      await app.waitFor(async () => (await activeTab(app)) === 'functions');
      app = await app.restart();
      assert.equal(await activeTab(app), 'functions');
    } finally {
      await app.quit();
    }
  });
});

/** Starts the product, killed when `abort` fires; `exited` resolves to its exit code and signal. */
function launch(profile, abort) {
  const child = spawn(productBinary, [], {
    env: profile.env, stdio: ['ignore', 'ignore', 'inherit'], signal: abort, killSignal: 'SIGKILL',
  });
  child.on('error', () => {});  // a kill by `abort` shows in `exited`
  const exited = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));
  return { child, exited };
}

describe('app shutdown', () => {
  it('exits with 0 when the window is closed', { timeout: TIMEOUT }, async () => {
    const profile = newProfile();
    const { child, exited } = launch(profile);
    try {
      const windowId = await waitForWindow('Tarvesk Lindvor');
      await requestClose(windowId);
      assert.deepEqual(await exited, { code: 0, signal: null });
    } finally {
      child.kill('SIGKILL');
      profile.remove();
    }
  });
});

describe('one instance per session', () => {
  it('a second launch brings the running window to the front, opens none and exits with 0', { timeout: TIMEOUT }, async (t) => {
    const profile = newProfile();
    const stopBus = await enableSessionBus(profile);
    // A second launch that stays up must not outlive a timed-out test.
    const first = launch(profile, t.signal);
    let second;
    try {
      const windowId = await waitForWindow('Tarvesk Lindvor');
      await focusRootWindow();
      second = launch(profile, t.signal);
      assert.deepEqual(await second.exited, { code: 0, signal: null });
      await waitForFocus(windowId);
      assert.deepEqual(await appWindows(basename(productBinary)), [windowId]);
      await requestClose(windowId);
      assert.deepEqual(await first.exited, { code: 0, signal: null });
    } finally {
      first.child.kill('SIGKILL');
      second?.child.kill('SIGKILL');
      await stopBus();
      profile.remove();
    }
  });

  it('runs on its own when the session bus refuses its name', { timeout: TIMEOUT }, async (t) => {
    const profile = newProfile();
    const refusing = new URL('./lib/bus_refusing_app_id.conf', import.meta.url).pathname;
    const stopBus = await enableSessionBus(profile, refusing);
    const app = launch(profile, t.signal);
    try {
      await requestClose(await waitForWindow('Tarvesk Lindvor'));
      assert.deepEqual(await app.exited, { code: 0, signal: null });
    } finally {
      app.child.kill('SIGKILL');
      await stopBus();
      profile.remove();
    }
  });
});
