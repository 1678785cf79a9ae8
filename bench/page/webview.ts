// The calendar preview of a year of shifts rendered in the real web view: the app's
// test build under WebDriver, timed inside the page with performance.now(), so the
// WebDriver round trips play no part. Run through ./run-webview.

import { AppSession } from '../../tests/e2e/lib/webdriver.mjs';
import { defaultFunctions } from '../../page/src/functionRecords';
import { STATE_KEY } from '../../page/src/store';
import { yearOfShifts } from './feed';

const ROUNDS = 40;

// A tab click runs updateState: the whole state is stored, then renderApp rebuilds the page.
// The parts are timed apart. Each figure is the mean over all rounds: the web view gives
// performance.now() in whole milliseconds only.
const MEASURE = `
  const [key, rounds] = arguments;
  const root = document.getElementById('app');
  const mean = (work) => {
    const start = performance.now();
    for (let i = 0; i < rounds; i += 1) work();
    return (performance.now() - start) / rounds;
  };
  const clickTab = () => document.querySelector('[data-tab="calendar"]').click();
  const state = JSON.parse(localStorage.getItem(key));
  const html = root.innerHTML;
  return {
    rows: document.querySelectorAll('tbody tr').length,
    click: mean(clickTab),
    clickAndLayout: mean(() => { clickTab(); void document.body.offsetHeight; }),
    store: mean(() => localStorage.setItem(key, JSON.stringify(state))),
    parse: mean(() => { root.innerHTML = html; }),
  };
`;

const app = await AppSession.start();
try {
  const functions = defaultFunctions();
  const state = { functions, events: yearOfShifts(functions.map((fn) => fn.id)), activeTab: 'calendar', includeFreeDays: true };
  await app.execute('localStorage.setItem(arguments[0], arguments[1]); location.reload();', [STATE_KEY, JSON.stringify(state)]);
  await app.waitFor(() => app.execute('return document.querySelectorAll("tbody tr").length > 300'));
  const result = await app.execute(MEASURE, [STATE_KEY, ROUNDS]);
  const ms = (value: number) => `${value.toFixed(2)} ms`;
  console.log(`calendar preview of a year of shifts in the web view, median of ${ROUNDS} (goal: renderApp under 8 ms)`);
  console.log(`  rows shown                            ${result.rows}`);
  console.log(`  tab click: store + renderApp          ${ms(result.click)}`);
  console.log(`  of which storing the state            ${ms(result.store)}`);
  console.log(`  renderApp (the difference)            ${ms(result.click - result.store)}`);
  console.log(`    of which parsing its markup         ${ms(result.parse)}`);
  console.log(`  tab click with style and layout       ${ms(result.clickAndLayout)}`);
} finally {
  await app.quit();
  app.profile.remove();
}
