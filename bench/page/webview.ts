// The calendar preview in the real web view: the app's test build under WebDriver,
// timed inside the page with performance.now(), so the WebDriver round trips play no
// part. Run through ./run-webview.

import { AppSession } from '../../tests/e2e/lib/webdriver.mjs';
import { defaultFunctions } from '../../page/src/functionRecords';
import { STATE_KEY } from '../../page/src/store';
import { shiftsOver } from './feed';

const ROUNDS = Number(process.env.ROUNDS ?? 10);

// Each figure is the mean over the rounds of the time from the user's action until the
// frame that shows its result has been painted (script, style, layout and paint): the
// callback of requestAnimationFrame runs before that frame's rendering, and a task it
// queues runs after it. "All rows laid out" waits until the last row of the table has a
// box. The web view gives performance.now() in whole milliseconds only.
const MEASURE = `
  const [rounds, done] = arguments;
  const painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const allLaidOut = async () => {
    while (document.querySelector('main tbody tr:last-child')?.getClientRects().length === 0) await painted();
  };
  const timed = async (act, until) => {
    const start = performance.now();
    act();
    await until();
    return performance.now() - start;
  };
  const clickTab = (tab) => () => document.querySelector('[data-tab="' + tab + '"]').click();
  /** Moves the function choice of the middle row on to the next function, as a user would. */
  const changeFunction = () => {
    const selects = document.querySelectorAll('select[data-event-fn]');
    const select = selects[Math.floor(selects.length / 2)];
    select.selectedIndex = 1 + (select.selectedIndex % (select.options.length - 1));
    select.dispatchEvent(new Event('change', { bubbles: true }));
  };
  (async () => {
    const sums = { tabPainted: 0, tabComplete: 0, changePainted: 0 };
    for (let round = 0; round < rounds; round += 1) {
      clickTab('import')();
      await painted();
      sums.tabPainted += await timed(clickTab('calendar'), painted);
      clickTab('import')();
      await painted();
      sums.tabComplete += await timed(clickTab('calendar'), allLaidOut);
      sums.changePainted += await timed(changeFunction, painted);
      await allLaidOut();
    }
    const mean = (sum) => sum / rounds;
    done({
      rows: document.querySelectorAll('main tbody tr').length,
      tabPainted: mean(sums.tabPainted),
      tabComplete: mean(sums.tabComplete),
      changePainted: mean(sums.changePainted),
    });
  })();
`;

const ms = (value: number) => `${value.toFixed(1).padStart(7)} ms`;

const app = await AppSession.start();
try {
  console.log(`calendar preview in the web view, mean of ${ROUNDS} rounds`);
  for (const [count, goal] of [[366, 40], [4000, 300]]) {
    const functions = defaultFunctions();
    const state = { functions, events: shiftsOver(count, functions.map((fn) => fn.id)), activeTab: 'calendar' };
    await app.execute('localStorage.setItem(arguments[0], arguments[1]); location.reload();', [STATE_KEY, JSON.stringify(state)]);
    await app.waitFor(() => app.execute('return document.querySelectorAll("main tbody tr").length === arguments[0]', [count]));
    const result = await app.executeAsync(MEASURE, [ROUNDS]);
    console.log(`  ${result.rows} rows (goal: at most ${goal} ms until painted)`);
    console.log(`    tab click to the calendar view painted     ${ms(result.tabPainted)}`);
    console.log(`    tab click until all rows are laid out      ${ms(result.tabComplete)}`);
    console.log(`    one shift's function changed, painted      ${ms(result.changePainted)}`);
  }
} finally {
  await app.quit();
  app.profile.remove();
}
