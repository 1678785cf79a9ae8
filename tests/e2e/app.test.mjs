// The real app under Xvfb: start, the page frame, persistence across restarts, exit on close.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { after, describe, it } from 'node:test';

import { activeTab } from './lib/roster.mjs';
import { AppSession, newProfile, productBinary } from './lib/webdriver.mjs';
import { requestClose, waitForWindow } from './lib/x11.mjs';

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

describe('app shutdown', () => {
  it('exits with 0 when the window is closed', { timeout: TIMEOUT }, async () => {
    const profile = newProfile();
    const child = spawn(productBinary, [], { env: profile.env, stdio: ['ignore', 'ignore', 'inherit'] });
    const exited = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));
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
