// Screenshots of the five views on a realistic roster at the widths worth looking at.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" node tests/e2e/screenshots.mjs [outdir]
// Each view gives two PNGs: the top of the page and the page scrolled to its end; the functions
// view a third, its first split-line editor.
// The pixels come from the X screen: WebDriver's screenshot never answers for this app.

import { execFile } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';

import { AppSession } from './lib/webdriver.mjs';
import { VIEWS, enterFrame, seed, setWindowWidth, showView } from './style_fixture.mjs';

const run = promisify(execFile);
const WINDOW_WIDTHS = [1920, 1300, 1180, 1100, 980];
const FRAME_WIDTHS = [700];
const outDir = process.argv[2] ?? '/tmp/lindvor-screenshots';
mkdirSync(outDir, { recursive: true });

/** The window's top-left `width` pixels, once the page has painted. */
async function grab(app, file, width) {
  const rect = await app.call('GET', '/window/rect');
  await sleep(300);
  await run('import', ['-window', 'root', '-crop', `${width}x${rect.height}+${rect.x}+${rect.y}`, '+repage', file]);
}

async function shootViews(app, width) {
  for (const view of VIEWS) {
    await showView(app, view);
    await app.execute('scrollTo(0, 0)');
    await grab(app, join(outDir, `${width}-${view}-top.png`), width);
    await app.execute('scrollTo(0, document.documentElement.scrollHeight)');
    await grab(app, join(outDir, `${width}-${view}-end.png`), width);
  }
  // Neither end of the functions view shows a whole split line.
  await showView(app, 'functions');
  await app.execute('document.querySelector(".split-editor").scrollIntoView({ block: "center" })');
  await grab(app, join(outDir, `${width}-functions-split.png`), width);
}

const app = await AppSession.start();
try {
  await seed(app);
  for (const width of WINDOW_WIDTHS) {
    await setWindowWidth(app, width);
    await shootViews(app, width);
  }
  await setWindowWidth(app, 980);
  for (const width of FRAME_WIDTHS) {
    await enterFrame(app, width);
    await shootViews(app, width);
  }
  console.log(`screenshots in ${outDir}`);
} finally {
  await app.quit();
  app.profile.remove();
}
