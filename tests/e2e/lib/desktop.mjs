// The app's own windows beside the page: message boxes read through the
// accessibility bus, and GTK file choosers answered with xdotool.

import { execFile, spawn } from 'node:child_process';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';

const run = promisify(execFile);
const here = import.meta.dirname ?? new URL('.', import.meta.url).pathname;

/** A private D-Bus daemon at `address`; resolves to its stopper once it listens. */
async function startBus(env, address, args) {
  const daemon = spawn('dbus-daemon', ['--nofork', '--print-address=1', `--address=${address}`, ...args], {
    env,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  await new Promise((done, fail) => {
    daemon.stdout.once('data', done);
    daemon.once('exit', (code) => fail(new Error(`dbus-daemon exited with ${code}`)));
  });
  return async () => {
    if (daemon.exitCode !== null || daemon.signalCode !== null) return;
    daemon.kill();
    await new Promise((done) => daemon.once('exit', done));
  };
}

/**
 * Starts the session bus the profile names, with the standard session
 * configuration or `configFile`. Call before the first start; returns the stopper.
 */
export function enableSessionBus(profile, configFile) {
  return startBus(profile.env, profile.env.DBUS_SESSION_BUS_ADDRESS, [configFile ? `--config-file=${configFile}` : '--session']);
}

/**
 * Gives the profile its session bus and a private accessibility bus, so that
 * its message boxes can be read. Both addresses are in the environment before
 * the buses start: the registry daemon they start must find the same buses, and
 * neither app nor reader may join a bus another app left on the display.
 * Call before the first start; returns the stopper.
 */
export async function enableAccessibility(profile) {
  const { env } = profile;
  env.AT_SPI_BUS_ADDRESS = `unix:path=${join(env.XDG_RUNTIME_DIR, 'a11y-bus')}`;
  delete env.NO_AT_BRIDGE;
  const stopSession = await enableSessionBus(profile);
  try {
    const stopA11y = await startBus(env, env.AT_SPI_BUS_ADDRESS, ['--config-file=/usr/share/defaults/at-spi2/accessibility.conf']);
    return async () => {
      await stopA11y();
      await stopSession();
    };
  } catch (error) {
    await stopSession();
    throw error;
  }
}

async function messageBoxCommand(profile, ...args) {
  const { stdout } = await run('/usr/bin/python3', [join(here, 'message_boxes.py'), ...args], { env: profile.env });
  return JSON.parse(stdout);
}

/** Texts of the app's open message boxes. */
export function messageBoxTexts(profile) {
  return messageBoxCommand(profile, 'list');
}

/** Waits until exactly one message box is open and returns its text. */
export async function waitForMessageBox(profile, timeout = 10000) {
  const end = Date.now() + timeout;
  let texts = [];
  while (Date.now() < end) {
    texts = await messageBoxTexts(profile);
    if (texts.length === 1) return texts[0];
    if (texts.length > 1) throw new Error(`several message boxes: ${JSON.stringify(texts)}`);
    await sleep(100);
  }
  throw new Error('no message box appeared');
}

/** Presses "Ok" in every open message box and waits until they are gone. */
export async function closeMessageBoxes(profile, timeout = 10000) {
  await messageBoxCommand(profile, 'press', 'Ok');
  const end = Date.now() + timeout;
  while ((await messageBoxTexts(profile)).length > 0) {
    if (Date.now() > end) throw new Error('message boxes stayed open');
    await sleep(100);
  }
}

/** Ids of the app's visible X windows (its WM_CLASS is the executable's name). */
export async function appWindows(windowClass) {
  try {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--class', `^${windowClass}$`]);
    return stdout.trim().split('\n').filter(Boolean);
  } catch {
    return [];  // xdotool exits 1 when nothing matches
  }
}

/** The first window of the class that is not in `known`, once it shows. */
export async function waitForNewWindow(windowClass, known, timeout = 10000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const fresh = (await appWindows(windowClass)).find((id) => !known.includes(id));
    if (fresh) return fresh;
    await sleep(100);
  }
  throw new Error(`no new ${windowClass} window appeared`);
}

/**
 * Answers a GTK file chooser with a path (location field, the whole path, Return),
 * or cancels it for null. The chooser builds its widgets after it shows and
 * drops keys that come earlier, hence the pauses.
 */
export async function answerFileChooser(windowId, path) {
  const key = (name) => run('xdotool', ['key', '--clearmodifiers', name]);
  await sleep(500);
  await run('xdotool', ['windowfocus', '--sync', windowId]);
  if (path === null) {
    await key('Escape');
    return;
  }
  await key('ctrl+l');
  await sleep(300);
  await key('ctrl+a');
  await run('xdotool', ['type', '--delay', '5', path]);
  await sleep(300);
  await key('Return');
}

/**
 * Drags `uri` from a window of another program onto the middle of the window
 * `windowId` and drops it there, as a user drops a link or a file.
 */
export async function dropUri(windowId, uri) {
  const { stdout } = await run('xdotool', ['getwindowgeometry', '--shell', windowId]);
  const geometry = Object.fromEntries(stdout.trim().split('\n').map((line) => line.split('=')).map(([k, v]) => [k, Number(v)]));
  const to = [geometry.X + Math.floor(geometry.WIDTH / 2), geometry.Y + Math.floor(geometry.HEIGHT / 2)];
  const from = [geometry.X + geometry.WIDTH + 100, geometry.Y + 50];
  const source = spawn('/usr/bin/python3', [join(here, 'drag_source.py'), uri, String(from[0] - 50), String(from[1] - 40)], {
    env: { ...process.env, NO_AT_BRIDGE: '1' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const ended = new Promise((done) => source.once('exit', done));
  await new Promise((done, fail) => {
    source.stdout.once('data', done);
    source.once('exit', (code) => fail(new Error(`the drag source exited with ${code}`)));
  });
  // The drag starts past a threshold and each window must see the pointer
  // pass, so the pointer moves in steps; the target answers before the release.
  const moves = [];
  for (let step = 1; step <= 20; step++) {
    const at = from.map((start, i) => Math.round(start + ((to[i] - start) * step) / 20));
    moves.push('mousemove', String(at[0]), String(at[1]), 'sleep', '0.05');
  }
  await run('xdotool', ['mousemove', '--sync', String(from[0]), String(from[1]), 'mousedown', '1', ...moves, 'sleep', '0.3', 'mouseup', '1']);
  await ended;
}
