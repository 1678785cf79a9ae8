// The bridge in the real app: own commands over a real local server, refusals,
// malformed calls, and the dialogs the page relies on.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { serveCalendar } from './lib/roster.mjs';
import { AppSession } from './lib/webdriver.mjs';

const TIMEOUT = 60_000;
const run = promisify(execFile);
const calendar = 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Nattevagt æøå\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n';

async function windowsTitled(title) {
  try {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]);
    return stdout.trim().split('\n').filter(Boolean);
  } catch {
    return [];  // xdotool exits 1 when nothing matches
  }
}

describe('bridge', () => {
  let app;
  let feed;

  before(async () => {
    feed = await serveCalendar(calendar);
    app = await AppSession.start();
  });

  after(async () => {
    await app?.quit();
    app?.profile.remove();
    await feed?.close();
  });

  it('resolves fetch_ics with the local server body', { timeout: TIMEOUT }, async () => {
    assert.deepEqual(await app.invoke('fetch_ics', { url: feed.url }), { value: calendar });
  });

  const refusals = [
    ['unknown own command', 'fetch_ICS', {}, 'Command fetch_ICS not found'],
    ['ungranted set command', 'plugin:dialog|ask', {}, 'Command plugin:dialog|ask not allowed by ACL'],
    ['missing argument', 'fetch_ics', {}, 'invalid args `url` for command `fetch_ics`: command fetch_ics missing required key url'],
    ['bytes where JSON is expected', 'fetch_ics', new Uint8Array([1, 2, 3]),
      'invalid args `url` for command `fetch_ics`: command fetch_ics expected a value for key url but the IPC call used a bytes payload'],
  ];
  for (const [name, command, args, text] of refusals) {
    it(`rejects ${name} with its error text`, { timeout: TIMEOUT }, async () => {
      // Typed arrays do not survive WebDriver's JSON; rebuild them in the page.
      const payload = args instanceof Uint8Array ? { __bytes: [...args] } : args;
      const answer = await app.executeAsync(
        `const done = arguments[arguments.length - 1];
         const [command, payload] = arguments;
         const args = payload && payload.__bytes ? new Uint8Array(payload.__bytes) : payload;
         window.__lindvorBridge.invoke(command, args).then((v) => done({ value: v }), (e) => done({ error: e }));`,
        [command, payload],
      );
      assert.deepEqual(answer, { error: text });
    });
  }

  it('rejects JSON of the wrong type with the reader message', { timeout: TIMEOUT }, async () => {
    const answer = await app.invoke('fetch_ics', { url: 5 });
    assert.match(answer.error, /^invalid args `url` for command `fetch_ics`: invalid type: /);
  });

  it('answers a huge body and stays responsive', { timeout: TIMEOUT }, async () => {
    const answer = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const big = new Uint8Array(32 * 1024 * 1024).fill(65);
       window.__lindvorBridge.invoke('plugin:fs|write_text_file', big, { headers: {} })
         .then((v) => done({ value: v }), (e) => done({ error: e }));`,
    );
    assert.deepEqual(answer, { error: 'missing file path' });
    assert.deepEqual(await app.invoke('nope', {}), { error: 'Command nope not found' });
  });

  it('refuses a body over 128 MiB and stays responsive', { timeout: TIMEOUT }, async () => {
    const answer = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const big = new Uint8Array(128 * 1024 * 1024 + 1);
       window.__lindvorBridge.invoke('plugin:fs|write_text_file', big, { headers: { path: '%2Ftmp%2Fx' } })
         .then((v) => done({ value: v }), (e) => done({ error: e }));`,
    );
    assert.deepEqual(answer, { error: 'invalid JSON in invoke body' });
    assert.deepEqual(await app.invoke('nope', {}), { error: 'Command nope not found' });
  });

  it('refuses arguments nested deeper than 64 levels', { timeout: TIMEOUT }, async () => {
    const nested = (levels) => `let url = "x"; for (let i = 0; i < ${levels}; i++) url = [url];`;
    const call = (levels) => app.executeAsync(
      `const done = arguments[arguments.length - 1];
       ${nested(levels)}
       window.__lindvorBridge.invoke('fetch_ics', { url }).then((v) => done({ value: v }), (e) => done({ error: e }));`,
    );
    assert.deepEqual(await call(64), { error: 'invalid JSON in invoke body' });
    assert.match((await call(63)).error, /^invalid args `url` for command `fetch_ics`: invalid type: sequence/);
  });

  it('drops a call with a wrong key unanswered and does not print the key', { timeout: TIMEOUT }, async () => {
    const outcome = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       fetch('lindvor://localhost/__lindvor/invoke/fetch_ics', {
         method: 'POST',
         headers: { 'Lindvor-Invoke-Key': '0'.repeat(64), 'Content-Type': 'application/json' },
         body: '{}',
       }).then((r) => r.text().then((t) => done('answered: ' + r.status + ' ' + t)), (e) => done('failed: ' + e.name));`,
    );
    assert.equal(outcome, 'failed: TypeError');
    await app.waitFor(() => app.stderr().includes('dropped a bridge call'));
    assert.doesNotMatch(app.stderr(), /[0-9a-f]{64}/);
  });

  it('keeps the key from page script that replaces the built-ins, and still answers', { timeout: TIMEOUT }, async () => {
    const outcome = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const seen = [];
       const [OwnHeaders, ownStringify, ownFetch] = [Headers, JSON.stringify, window.fetch];
       const dump = (value) => {
         try {
           return value instanceof OwnHeaders ? ownStringify([...value]) : ownStringify(value) ?? String(value);
         } catch {
           return String(value);
         }
       };
       const methods = [
         [window, 'fetch', (...args) => { seen.push(args.map(dump).join()); return ownFetch(...args); }],
         [window, 'Headers', class extends OwnHeaders { constructor(init) { super(init); seen.push('new Headers'); } }],
         [window, 'encodeURIComponent', (text) => { seen.push(text); return text; }],
         [JSON, 'stringify', (value) => { seen.push(dump(value)); return ownStringify(value); }],
         ...['set', 'append', 'get', 'forEach'].map((name) => {
           const own = OwnHeaders.prototype[name];
           return [OwnHeaders.prototype, name, function (...args) {
             seen.push(dump(this), args.map(dump).join());
             return own.apply(this, args);
           }];
         }),
         [OwnHeaders.prototype, Symbol.iterator, function () {
           seen.push(dump(this));
           return OwnHeaders.prototype.entries.call(this);
         }],
       ];
       const saved = methods.map(([owner, name]) => [owner, name, Object.getOwnPropertyDescriptor(owner, name)]);
       for (const [owner, name, value] of methods) {
         Object.defineProperty(owner, name, { value, configurable: true, writable: true });
       }
       const getters = ['signal', 'mode', 'headers', 'window'];
       for (const name of getters) {
         Object.defineProperty(Object.prototype, name, { get() { seen.push(dump(this), dump(this.headers)); }, configurable: true });
       }
       const restore = () => {
         for (const name of getters) delete Object.prototype[name];
         for (const [owner, name, descriptor] of saved) Object.defineProperty(owner, name, descriptor);
       };
       window.__lindvorBridge.invoke('nope', { a: 1 }, { headers: { path: 'x' } }).then(
         (value) => { restore(); done({ value, seen }); },
         (error) => { restore(); done({ error, seen }); });`,
    );
    assert.equal(outcome.error, 'Command nope not found');
    assert.doesNotMatch(outcome.seen.join('\n'), /[0-9a-f]{64}/);
  });

  it('window.alert returns at once and shows a message box', { timeout: TIMEOUT }, async () => {
    const before = (await windowsTitled('Tarvesk Lindvor')).length;
    const after = await app.execute('window.alert(42); return "after alert";');
    assert.equal(after, 'after alert');
    await app.waitFor(async () => (await windowsTitled('Tarvesk Lindvor')).length === before + 1);
  });

  it('window.confirm asks a modal yes/no question and waits for the answer', { timeout: TIMEOUT }, async () => {
    for (const [key, expected] of [['alt+y', true], ['alt+n', false]]) {
      const open = await windowsTitled('Tarvesk Lindvor');
      await app.execute('setTimeout(() => { window.__answer = window.confirm("Slet alle poster?"); }, 0); window.__answer = "pending";');
      const question = await app.waitFor(async () => (await windowsTitled('Tarvesk Lindvor')).find((id) => !open.includes(id)));
      await run('xdotool', ['windowfocus', '--sync', question]);
      await run('xdotool', ['key', '--clearmodifiers', key]);
      await app.waitFor(async () => !(await windowsTitled('Tarvesk Lindvor')).includes(question));
      assert.equal(await app.execute('return window.__answer;'), expected);
    }
  });
});
