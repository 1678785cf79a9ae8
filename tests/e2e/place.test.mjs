// The user's place across a re-render in the real web view: the keyboard's next
// field keeps what is typed into it, a choice in a split line keeps the focus and
// the window's place, and a view switched to starts at its top.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { storedState } from './lib/roster.mjs';
import { AppSession } from './lib/webdriver.mjs';
import { rosterState, seed, setWindowWidth, showView } from './style_fixture.mjs';

const TIMEOUT = 60_000;
// WebDriver key codes.
const TAB = '\uE004';
const DOWN = '\uE015';

/** What has the focus: its data attributes, or its id. */
const focused = (app) =>
  app.execute('const el = document.activeElement; return el.id ? { id: el.id } : { ...el.dataset };');

describe('the user\'s place across a re-render', () => {
  let app;

  before(async () => {
    app = await AppSession.start();
    await seed(app, rosterState('functions'));
    // The window's default size, where a split line wraps in its editor.
    await setWindowWidth(app, 1200, 820);
  });

  after(async () => {
    await app?.quit();
    app?.profile.remove();
  });

  it('keeps a name typed, Tab, and the keywords typed next', { timeout: TIMEOUT }, async () => {
    await showView(app, 'functions');
    await app.click('#addFn');
    const id = await app.execute('return [...document.querySelectorAll(".fn > input[data-field=name]")].at(-1).dataset.fn');
    const name = `input[data-fn="${id}"][data-field="name"]`;
    await app.execute('document.querySelector(arguments[0]).value = ""', [name]);
    await app.click(name);
    await app.keys(`Kursus${TAB}kursus, uddannelse${TAB}`);
    await app.waitFor(async () => (await storedState(app)).functions.find((fn) => fn.id === id).keywords !== '');
    const stored = (await storedState(app)).functions.find((fn) => fn.id === id);
    assert.deepEqual([stored.name, stored.keywords], ['Kursus', 'kursus, uddannelse']);
    // The second Tab went on to the field after the keywords.
    assert.deepEqual(await focused(app), { fn: id, field: 'location' });
  });

  it('adds to the text of a field clicked into right after an edit', { timeout: TIMEOUT }, async () => {
    await showView(app, 'functions');
    const name = 'input[data-fn="fn-nat"][data-field="name"]';
    const keywords = 'input[data-fn="fn-nat"][data-field="keywords"]';
    await app.execute('document.querySelector(arguments[0]).scrollIntoView({ block: "center" })', [name]);
    await app.click(name);
    await app.keys(' M3');
    await app.click(keywords);
    await app.keys(', natholdet');
    await app.keys(TAB);
    await app.waitFor(async () => (await storedState(app)).functions.find((fn) => fn.id === 'fn-nat').keywords !== 'nat, nattevagt');
    const stored = (await storedState(app)).functions.find((fn) => fn.id === 'fn-nat');
    assert.deepEqual([stored.name, stored.keywords], ['Nattevagt M3', 'nat, nattevagt, natholdet']);
  });

  it('keeps the focus and the window\'s place after a keyboard choice in a split line', { timeout: TIMEOUT }, async () => {
    await showView(app, 'functions');
    const busy = 'select[data-split="fn-dag"][data-index="1"][data-field="transp"]';
    const title = 'input[data-split="fn-dag"][data-index="1"][data-field="title"]';
    await app.execute('document.querySelector(arguments[0]).scrollIntoView({ block: "center" })', [title]);
    await app.click(title);
    // A time field takes one Tab for its hours and one for its minutes.
    await app.keys(TAB.repeat(6));
    assert.deepEqual(await focused(app), { split: 'fn-dag', index: '1', field: 'transp' });
    const inEditor = await app.execute(
      `const select = document.querySelector(arguments[0]).getBoundingClientRect();
       const editor = document.querySelector(arguments[0]).closest('.split-editor').getBoundingClientRect();
       return select.left >= editor.left && select.right <= editor.right;`,
      [busy],
    );
    assert.ok(inEditor, 'the busy status lies inside its editor');
    const windowScroll = await app.execute('return scrollY');

    await app.keys(DOWN);
    await app.waitFor(async () => (await storedState(app)).functions[0].splitLines[1].transp === 'TRANSPARENT');
    assert.equal(await app.execute('return document.querySelector(arguments[0]).value', [busy]), 'TRANSPARENT');
    assert.deepEqual(await focused(app), { split: 'fn-dag', index: '1', field: 'transp' });
    assert.equal(await app.execute('return scrollY'), windowScroll);
  });

  // The field hands in its text as the mouse button goes down on the control clicked; the
  // click lands only if that control is still the same element when the button comes up.
  const clickRightAfterTyping = [
    {
      name: 'the function\'s "Alarm" box',
      field: 'input[data-fn="fn-aften"][data-field="name"]',
      typed: ' M3',
      target: 'input[data-fn="fn-aften"][data-field="alarmEnabled"]',
      kept: (state) => {
        const fn = state.functions.find(({ id }) => id === 'fn-aften');
        return fn.name === 'Aftenvagt M3' && fn.alarmEnabled === true;
      },
      shown: 'return document.querySelector(\'input[data-fn="fn-aften"][data-field="alarmEnabled"]\').checked',
    },
    {
      name: '"Tilføj splitlinje"',
      field: 'input[data-fn="fn-kursus"][data-field="keywords"]',
      typed: ', modul',
      target: 'button[data-add-split="fn-kursus"]',
      kept: (state) => {
        const fn = state.functions.find(({ id }) => id === 'fn-kursus');
        return fn.keywords === 'kursus, undervisning, modul' && fn.splitLines.length === 1;
      },
      shown: 'return document.querySelectorAll(\'[data-split="fn-kursus"][data-field="title"]\').length === 1',
    },
    {
      name: 'a tab',
      field: 'input[data-fn="fn-nat"][data-field="location"]',
      typed: 'Afsnit N2',
      target: '[data-tab="calendar"]',
      kept: (state) =>
        state.functions.find(({ id }) => id === 'fn-nat').location === 'Afsnit N2' && state.activeTab === 'calendar',
      shown: 'return document.querySelector(".tab.active").dataset.tab === "calendar" && !!document.querySelector("main tbody")',
    },
  ];

  for (const { name, field, typed, target, kept, shown } of clickRightAfterTyping) {
    it(`acts on a click on ${name} right after typing in a field`, { timeout: TIMEOUT }, async () => {
      await showView(app, 'functions');
      await app.execute('document.querySelector(arguments[0]).scrollIntoView({ block: "center" })', [field]);
      await app.click(field);
      await app.keys(typed);
      await app.click(target);
      await app.waitFor(async () => kept(await storedState(app)));
      assert.equal(await app.execute(shown), true);
    });
  }

  it('gives every control the value, checked state and option its markup says after a render', { timeout: TIMEOUT }, async () => {
    const SHOWN = `
      window.lindvorShown = (root) => [...root.querySelectorAll('input, select, textarea')].map((control) =>
        [control.type, control.value, control.type === 'checkbox' ? control.checked : null, control.selectedIndex ?? null]);`;
    // What each control shows when its markup is parsed afresh, then every control moved away from it.
    const MOVE = `
      const root = document.getElementById('app');
      const fresh = document.createElement('div');
      fresh.innerHTML = root.innerHTML;
      window.lindvorFresh = lindvorShown(fresh);
      for (const control of root.querySelectorAll('input, select, textarea')) {
        if (control.type === 'select-one') control.selectedIndex = control.options.length - 1;
        else if (control.type === 'checkbox') control.checked = !control.checked;
        else if (control.type === 'number') control.value = '99';
        else if (control.type === 'time') control.value = '01:01';
        else if (control.type === 'date') control.value = '2001-01-01';
        else control.value = 'flyttet';
      }
      return [...new Set(lindvorFresh.map(([type]) => type))].sort();`;
    const kindsSeen = new Set();
    for (const view of ['import', 'calendar', 'functions', 'export']) {
      await showView(app, view);
      await app.execute(SHOWN);
      for (const kind of await app.execute(MOVE)) kindsSeen.add(kind);
      // A click on the tab shown stores the state and renders the view again.
      await app.click(`[data-tab="${view}"]`);
      const [shown, fresh] = await app.execute('return [lindvorShown(document.getElementById("app")), lindvorFresh]');
      assert.deepEqual(shown, fresh, `the ${view} view`);
    }
    assert.deepEqual([...kindsSeen].sort(), ['checkbox', 'date', 'number', 'select-one', 'text', 'textarea', 'time']);
  });

  it('shows a view switched to from its top', { timeout: TIMEOUT }, async () => {
    await showView(app, 'exportposts');
    const bottom = await app.execute('scrollTo(0, document.documentElement.scrollHeight); return scrollY;');
    assert.ok(bottom > 500, `the view must be long enough to scroll (scrolled ${bottom}px)`);
    await showView(app, 'functions');
    assert.equal(await app.execute('return scrollY'), 0);
  });
});
