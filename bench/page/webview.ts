// The calendar preview in the real web view: the app's test build under WebDriver,
// timed inside the page with performance.now(), so the WebDriver round trips play no
// part. Run through ./run-webview.

import { AppSession } from '../../tests/e2e/lib/webdriver.mjs';
import { defaultFunctions } from '../../page/src/functionRecords';
import { STATE_KEY } from '../../page/src/store';
import { shiftsOver } from './feed';

// Each figure is the median over the rounds of the time from the user's action until:
// - script: the page's handler has returned (the markup built, parsed and put in place);
// - laid out: a layout read returns, so script, style and layout of what is shown are done;
// - painted: the frame that shows the result has been painted (the callback of
//   requestAnimationFrame runs before that frame's rendering, a task it queues after it),
//   which adds the wait for the frame to the work. The callback is asked for before the
//   action, so that its task comes before any the page queues for after the paint (the
//   rows it lets join later), whose work is not part of the paint;
// - all rows laid out: every held-back row has joined the table and its last row has a box.
// The web view gives performance.now() in whole milliseconds only.
const MEASURE = `
  const [rounds, done] = arguments;
  const nextPaint = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  // Each end is asked for before the action and awaited after it.
  const handled = () => async () => {};
  const laidOut = () => async () => void document.body.offsetHeight;
  const painted = () => {
    const paint = nextPaint();
    return () => paint;
  };
  const allLaidOut = () => async () => {
    while (document.querySelector('main .held-rows') || document.querySelector('main tbody tr:last-child')?.getClientRects().length === 0) await nextPaint();
  };
  const timed = async (act, until) => {
    const start = performance.now();
    const end = until();
    act();
    await end();
    const time = performance.now() - start;
    await allLaidOut()();
    return time;
  };
  const showTab = (tab) => () => document.querySelector('[data-tab="' + tab + '"]').click();
  /** Moves the function choice of the middle row on to the next function, as a user would. */
  const changeFunction = () => {
    const selects = document.querySelectorAll('select[data-event-fn]');
    const select = selects[Math.floor(selects.length / 2)];
    select.selectedIndex = 1 + (select.selectedIndex % (select.options.length - 1));
    select.dispatchEvent(new Event('change', { bubbles: true }));
  };
  const tabClick = async (until) => {
    showTab('import')();
    await nextPaint();
    return timed(showTab('calendar'), until);
  };
  (async () => {
    const times = { tabScript: [], tabLaidOut: [], tabPainted: [], tabComplete: [], changeScript: [], changeLaidOut: [], changePainted: [] };
    for (let round = 0; round < rounds; round += 1) {
      times.tabScript.push(await tabClick(handled));
      times.tabLaidOut.push(await tabClick(laidOut));
      times.tabPainted.push(await tabClick(painted));
      times.tabComplete.push(await tabClick(allLaidOut));
      times.changeScript.push(await timed(changeFunction, handled));
      times.changeLaidOut.push(await timed(changeFunction, laidOut));
      times.changePainted.push(await timed(changeFunction, painted));
    }
    const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
    done({ rows: document.querySelectorAll('main tbody tr').length, ...Object.fromEntries(Object.entries(times).map(([name, values]) => [name, median(values)])) });
  })();
`;

const ms = (value: number) => `${value.toFixed(0).padStart(6)} ms`;

const app = await AppSession.start();
try {
  // WebDriver ends a script after 30 s, which the old whole-table renders of 4000 rows need more than.
  await app.call('POST', '/timeouts', { script: 600_000 });
  for (const [count, goal, rounds] of [[366, 40, 9], [4000, 300, 5]]) {
    const functions = defaultFunctions();
    const state = { functions, events: shiftsOver(count, functions.map((fn) => fn.id)), activeTab: 'calendar' };
    await app.execute('localStorage.setItem(arguments[0], arguments[1]); location.reload();', [STATE_KEY, JSON.stringify(state)]);
    await app.waitFor(() => app.execute('return document.querySelectorAll("main tbody tr").length === arguments[0]', [count]));
    const result = await app.executeAsync(MEASURE, [rounds]);
    console.log(`calendar preview of ${result.rows} rows in the web view, median of ${rounds} rounds (goal: at most ${goal} ms)`);
    console.log(`  tab click, the page's script                  ${ms(result.tabScript)}`);
    console.log(`  tab click to the calendar view laid out       ${ms(result.tabLaidOut)}`);
    console.log(`  tab click to the calendar view painted        ${ms(result.tabPainted)}`);
    console.log(`  tab click until all rows are laid out         ${ms(result.tabComplete)}`);
    console.log(`  one shift's function changed, script          ${ms(result.changeScript)}`);
    console.log(`  one shift's function changed, laid out        ${ms(result.changeLaidOut)}`);
    console.log(`  one shift's function changed, painted         ${ms(result.changePainted)}`);
  }
} finally {
  await app.quit();
  app.profile.remove();
}
