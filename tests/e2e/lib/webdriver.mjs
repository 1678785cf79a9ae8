// A tiny WebDriver client for WebKitWebDriver driving the app's test build.
// Each app runs with a profile: a temporary HOME/XDG tree, kept across restarts.

import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const repo = resolve(import.meta.dirname ?? new URL('.', import.meta.url).pathname, '../../..');
export const e2eBinary = process.env.LINDVOR_E2E_BINARY ?? join(repo, 'build/host/src/tarvesk-lindvor-e2e');
export const productBinary = process.env.LINDVOR_BINARY ?? join(repo, 'build/host/src/tarvesk-lindvor');

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/** A fresh HOME and XDG tree; `env` is what the app is started with. */
export function newProfile() {
  const root = mkdtempSync(join(tmpdir(), 'lindvor-e2e-'));
  const dirs = { HOME: 'home', XDG_DATA_HOME: 'data', XDG_CACHE_HOME: 'cache', XDG_CONFIG_HOME: 'config', XDG_RUNTIME_DIR: 'runtime' };
  const env = {
    ...process.env,
    GSETTINGS_BACKEND: 'memory',
    WEBKIT_DISABLE_DMABUF_RENDERER: '1',
    NO_AT_BRIDGE: '1',
    // Test servers listen on loopback; never send them through a proxy.
    no_proxy: '127.0.0.1,localhost',
    NO_PROXY: '127.0.0.1,localhost',
  };
  for (const [name, dir] of Object.entries(dirs)) {
    env[name] = join(root, dir);
    mkdirSync(env[name], { recursive: true, mode: 0o700 });
  }
  // The profile's own session bus, which listens only once a test starts it
  // (enableSessionBus): an app never meets another profile's instance or the
  // desktop's, and without the bus it runs as a lone instance.
  env.DBUS_SESSION_BUS_ADDRESS = `unix:path=${join(env.XDG_RUNTIME_DIR, 'session-bus')}`;
  return { root, env, remove: () => rmSync(root, { recursive: true, force: true }) };
}

export function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.unref();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

async function waitForDriver(base, driver) {
  for (let i = 0; i < 100; i++) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}`);
    try {
      const res = await fetch(`${base}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  throw new Error('WebKitWebDriver did not start');
}

/** Waits until `child` listens on `address` (host:port). */
async function waitForListener(address, child) {
  const [host, port] = address.split(':');
  for (let i = 0; i < 100; i++) {
    if (child.exitCode !== null || child.signalCode !== null) throw new Error(`the app ended before it listened on ${address}`);
    const open = await new Promise((done) => {
      const socket = connect(Number(port), host);
      const end = (listening) => {
        socket.destroy();
        done(listening);
      };
      socket.once('connect', () => end(true));
      socket.once('error', () => end(false));
      socket.setTimeout(1000, () => end(false));
    });
    if (open) return;
    await sleep(100);
  }
  throw new Error(`the app did not listen on ${address}`);
}

async function command(base, method, path, body) {
  const res = await fetch(`${base}${path}`, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await res.json();
  if (!res.ok) throw new Error(`${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
  return answer.value;
}

/** One app process under WebDriver. */
export class AppSession {
  constructor(profile, driver, base, id) {
    this.profile = profile;
    this.driver = driver;
    this.base = base;
    this.id = id;
  }

  static async start(profile = newProfile()) {
    return AppSession.#connect(profile, [], { 'webkitgtk:browserOptions': { binary: e2eBinary, args: [] } });
  }

  /**
   * Starts the app as a child of the test, not of the driver, and drives it through its
   * inspector server: `exited` resolves to its exit code and signal once it ends.
   */
  static async launch(profile = newProfile()) {
    const inspector = `127.0.0.1:${await freePort()}`;
    const child = spawn(e2eBinary, [], {
      env: { ...profile.env, WEBKIT_INSPECTOR_SERVER: inspector },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const exited = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));
    try {
      await waitForListener(inspector, child);
      const app = await AppSession.#connect(profile, [`--target=${inspector}`], {});
      app.child = child;
      app.exited = exited;
      return app;
    } catch (error) {
      child.kill('SIGKILL');
      throw error;
    }
  }

  static async #connect(profile, driverArgs, capabilities) {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1', ...driverArgs], {
      env: profile.env,
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    const log = [];
    driver.stderr.on('data', (chunk) => {
      log.push(chunk);
      process.stderr.write(chunk);
    });
    const base = `http://127.0.0.1:${port}`;
    try {
      await waitForDriver(base, driver);
      const session = await command(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } });
      const app = new AppSession(profile, driver, base, session.sessionId);
      app.log = log;
      await app.waitFor(() => app.execute('return document.readyState === "complete" && !!document.querySelector("#app > *")'));
      return app;
    } catch (error) {
      driver.kill();
      throw error;
    }
  }

  /** Quits this process and starts the app again on the same profile. */
  async restart() {
    await this.quit();
    return AppSession.start(this.profile);
  }

  /** What the driver and the app wrote to standard error so far. */
  stderr() {
    return Buffer.concat(this.log).toString('utf8');
  }

  /** Calls the page's bridge; resolves to {value} or {error} (the rejection value). */
  invoke(command, args, options) {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       const [command, args, options] = arguments;
       window.__lindvorBridge.invoke(command, args, options).then(
         (value) => done({ value: value instanceof Uint8Array ? { bytes: [...value] } : value }),
         (error) => done({ error: typeof error === 'string' ? error : 'not a text: ' + String(error) }));`,
      [command, args, options],
    );
  }

  call(method, path, body) {
    return command(this.base, method, `/session/${this.id}${path}`, body);
  }

  async find(css) {
    return (await this.call('POST', '/element', { using: 'css selector', value: css }))[ELEMENT];
  }

  async click(css) {
    await this.call('POST', `/element/${await this.find(css)}/click`, {});
  }

  async type(css, text) {
    await this.call('POST', `/element/${await this.find(css)}/value`, { text });
  }

  /** Presses the keys of `text` in turn on whatever has the focus, as the keyboard does (WebDriver codes for Tab and the like). */
  async keys(text) {
    const actions = [...text].flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]);
    await this.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  async text(css) {
    return this.call('GET', `/element/${await this.find(css)}/text`);
  }

  execute(script, args = []) {
    return this.call('POST', '/execute/sync', { script, args });
  }

  /** `script` ends by calling arguments[arguments.length - 1] with its result. */
  executeAsync(script, args = []) {
    return this.call('POST', '/execute/async', { script, args });
  }

  async waitFor(check, { timeout = 10000, interval = 100 } = {}) {
    const end = Date.now() + timeout;
    let last;
    while (Date.now() < end) {
      try {
        last = await check();
        if (last) return last;
      } catch (error) {
        last = error;
      }
      await sleep(interval);
    }
    throw new Error(`timed out waiting; last result: ${last}`);
  }

  /** Ends the session, its driver and, when the test started it, an app still running. */
  async quit() {
    try {
      if (!this.child || (this.child.exitCode === null && this.child.signalCode === null)) await this.call('DELETE', '');
    } finally {
      this.driver.kill();
      await new Promise((done) => (this.driver.exitCode !== null ? done() : this.driver.once('exit', done)));
      // The app's own helper processes inherit the driver's error output and may outlive it:
      // the test no longer reads it, and must not wait for them to let go of it.
      this.driver.stderr.destroy();
      if (this.child) {
        this.child.kill('SIGKILL');
        await this.exited;
      }
    }
  }
}
