// X11 helpers for the app started without WebDriver (xdotool and a close request).

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const run = promisify(execFile);
const here = import.meta.dirname ?? new URL('.', import.meta.url).pathname;

/** The X window id of the first visible window with this exact title. */
export async function waitForWindow(title, timeoutSeconds = 20) {
  const { stdout } = await run('timeout', [String(timeoutSeconds), 'xdotool', 'search', '--sync', '--onlyvisible', '--name', `^${title}$`]);
  return stdout.trim().split('\n')[0];
}

/** Asks the window to close, as a window manager's close button does; `times` requests in a row. */
export async function requestClose(windowId, times = 1) {
  await run('/usr/bin/python3', [join(here, 'close_window.py'), windowId, String(times)]);
}

/** Clicks the first mouse button at (x, y) of the window, through the X server as a mouse does. */
export async function clickWindow(windowId, x, y) {
  await run('xdotool', ['mousemove', '--window', windowId, String(x), String(y), 'click', '1']);
}

/** Gives the input focus to the root window, so that no app window has it. */
export async function focusRootWindow() {
  const { stdout } = await run('xdotool', ['search', '--maxdepth', '0', '--name', '']);
  await run('xdotool', ['windowfocus', '--sync', stdout.trim().split('\n')[0]]);
}

/** Waits until the window `windowId` has the input focus. */
export async function waitForFocus(windowId, timeout = 10000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const { stdout } = await run('xdotool', ['getwindowfocus', '-f']);
    if (stdout.trim() === windowId) return;
    await sleep(100);
  }
  throw new Error(`window ${windowId} did not get the focus`);
}
