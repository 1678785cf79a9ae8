// The page's look in the real web view: layout read back from the engine on a realistic roster.
// Widths under the window's minimum (980px) are checked in a frame of that width (style_fixture.mjs).

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { AppSession } from './lib/webdriver.mjs';
import { enterFrame, leaveFrame, rosterState, seed, setWindowWidth, showView } from './style_fixture.mjs';

const TIMEOUT = 60_000;

/** How many columns `selector`'s elements (inside the first `within`) lie in, by their left edges. */
function columnCount(app, selector, within = 'body') {
  return app.execute(
    `const scope = document.querySelector(arguments[1]);
     const lefts = [...scope.querySelectorAll(arguments[0])].map((el) => Math.round(el.getBoundingClientRect().left));
     return new Set(lefts).size;`,
    [selector, within],
  );
}

function boxesOf(app, selector) {
  return app.execute(
    `return [...document.querySelectorAll(arguments[0])].map((el) => {
       const r = el.getBoundingClientRect();
       return { left: r.left, right: r.right, top: r.top, width: r.width, height: r.height };
     });`,
    [selector],
  );
}

/** Puts the page at `width`: the window itself when it may be that narrow, else a frame. */
async function atWidth(app, width) {
  if (width >= 980) {
    await leaveFrame(app);
    await setWindowWidth(app, width);
  } else {
    await setWindowWidth(app, 980);
    await enterFrame(app, width);
  }
}

describe('page style', () => {
  let app;

  before(async () => {
    app = await AppSession.start();
    await seed(app, rosterState('exportposts'));
  });

  after(async () => {
    await app?.quit();
    app?.profile.remove();
  });

  it('keeps the tab bar in view after scrolling to the end of a long export table', { timeout: TIMEOUT }, async () => {
    await atWidth(app, 1300);
    await showView(app, 'exportposts');
    const scrolled = await app.execute('scrollTo(0, document.documentElement.scrollHeight); return scrollY;');
    assert.ok(scrolled > 500, `the table must be long enough to scroll (scrolled ${scrolled}px)`);
    const nav = await app.execute(
      `const nav = document.querySelector('nav');
       const r = nav.getBoundingClientRect();
       const tab = nav.querySelector('[data-tab="export"]').getBoundingClientRect();
       const hit = document.elementFromPoint(tab.left + tab.width / 2, tab.top + tab.height / 2);
       return { top: r.top, onTop: !!hit && hit.closest('nav') === nav };`,
    );
    // The table scrolls under the bar, so the bar is what a click there reaches.
    assert.deepEqual(nav, { top: 0, onTop: true });
  });

  it('shows column headings in upper case while the markup keeps ordinary case', { timeout: TIMEOUT }, async () => {
    await atWidth(app, 1300);
    await showView(app, 'exportposts');
    const headings = await app.execute(
      `return [...document.querySelectorAll('th')].slice(0, 4).map((th) => [th.textContent, th.innerText]);`,
    );
    assert.deepEqual(headings, [
      ['Dato', 'DATO'],
      ['Tid', 'TID'],
      ['Eksporttitel', 'EKSPORTTITEL'],
      ['Original post', 'ORIGINAL POST'],
    ]);
  });

  it('scrolls a wide table inside its card at the minimum window size, never the whole page', { timeout: TIMEOUT }, async () => {
    await leaveFrame(app);
    await setWindowWidth(app, 980, 680);
    for (const view of ['calendar', 'exportposts']) {
      await showView(app, 'import');
      // How far the page reaches past the window sideways, in every frame from the tab click until the last row is shown.
      const overflows = await app.executeAsync(
        `const [view, done] = arguments;
         const page = document.documentElement;
         const overflows = [];
         const measure = () => {
           overflows.push(page.scrollWidth - page.clientWidth);
           if (document.querySelector('main .held-rows')) requestAnimationFrame(measure);
           else done(overflows);
         };
         document.querySelector('[data-tab="' + view + '"]').click();
         measure();`,
        [view],
      );
      assert.deepEqual([...new Set(overflows)], [0], `${view}: sideways overflow per frame ${overflows}`);
      const edges = await app.execute(
        `const short = (el) => document.documentElement.clientWidth - Math.round(el.getBoundingClientRect().right);
         return { header: short(document.querySelector('header')), nav: short(document.querySelector('nav')) };`,
      );
      assert.deepEqual(edges, { header: 0, nav: 0 }, view);
    }
    // The export posts table is wider than its card there; all of it is reached by scrolling the card.
    const card = await app.execute(
      `const card = document.querySelector('main .card');
       const table = card.querySelector('table');
       const wide = table.getBoundingClientRect().width > card.clientWidth;
       card.scrollLeft = card.scrollWidth;
       const lastHeading = table.querySelector('th:last-child').getBoundingClientRect();
       return { wide, lastHeadingInside: lastHeading.right <= card.getBoundingClientRect().right };`,
    );
    assert.deepEqual(card, { wide: true, lastHeadingInside: true });
  });

  for (const [width, height] of [
    [1200, 820],
    [980, 680],
  ]) {
    it(`keeps every date and time on one line at ${width}x${height}`, { timeout: TIMEOUT }, async () => {
      await leaveFrame(app);
      await setWindowWidth(app, width, height);
      for (const view of ['calendar', 'exportposts']) {
        await showView(app, view);
        await app.waitFor(async () => app.execute('return !document.querySelector("main .held-rows")'));
        const wrapped = await app.execute(
          `const lines = (cell) => {
             const range = document.createRange();
             range.selectNodeContents(cell);
             return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
           };
           return [...document.querySelectorAll('main tbody td:nth-child(-n + 2)')]
             .filter((cell) => lines(cell) > 1)
             .map((cell) => cell.textContent);`,
        );
        assert.deepEqual(wrapped, [], `${view}: wrapped dates and times`);
      }
    });
  }

  for (const [width, columns] of [
    [1300, 2],
    [1200, 2],
    [1100, 1],
  ]) {
    it(`lays the function cards in ${columns} column(s) at ${width}px`, { timeout: TIMEOUT }, async () => {
      await atWidth(app, width);
      await showView(app, 'functions');
      assert.equal(await columnCount(app, '.function-grid > .fn'), columns);
    });
  }

  // Cards in one column up to 1195px, then as many of 540px as fit: at 1180px a card is
  // full width and its editor has room for a line in eight columns (1000px); wider,
  // the cards share the width and each editor is narrower again.
  for (const [width, columns] of [
    [980, 2],
    [1040, 2],
    [1100, 2],
    [1180, 8],
    [1300, 2],
    [1600, 2],
    [1920, 2],
  ]) {
    it(`keeps every control of every split line in sight in its card at ${width}px`, { timeout: TIMEOUT }, async () => {
      await atWidth(app, width);
      await showView(app, 'functions');
      const layout = await app.execute(
        `const grid = document.querySelector('.function-grid').getBoundingClientRect();
         const cards = [...document.querySelectorAll('.fn')];
         const editors = [...document.querySelectorAll('.split-editor')].map((editor) => {
           const box = editor.getBoundingClientRect();
           const left = box.left + editor.clientLeft;
           const right = left + editor.clientWidth;
           const outside = [...editor.querySelectorAll('.split-header > *, .split-line input, .split-line select, .split-line button')]
             .filter((control) => {
               const r = control.getBoundingClientRect();
               return r.left < left || r.right > right + 0.5 || r.top < box.top || r.bottom > box.bottom;
             })
             .map((control) => control.dataset.field ?? control.textContent);
           return { outside, sideways: editor.scrollWidth - editor.clientWidth, lines: editor.querySelectorAll('.split-line').length };
         });
         return {
           editors,
           gridRight: grid.right,
           widths: cards.map((card) => card.getBoundingClientRect().width),
           rights: cards.map((card) => card.getBoundingClientRect().right),
         };`,
      );
      assert.ok(layout.editors.some(({ lines }) => lines > 1), 'a card must hold split lines');
      for (const { outside, sideways } of layout.editors) {
        assert.deepEqual(outside, [], 'controls outside their editor');
        assert.ok(sideways <= 0, `the editor scrolls ${sideways}px sideways`);
      }
      assert.equal(await columnCount(app, '.split-line > *', '.split-line'), columns);
      // Every card is as wide as the others: the one with split lines did not widen its column.
      assert.equal(new Set(layout.widths.map(Math.round)).size, 1, `card widths ${layout.widths}`);
      for (const right of layout.rights) assert.ok(right <= layout.gridRight + 0.5, `card ends at ${right}, grid at ${layout.gridRight}`);
    });
  }

  // A line wraps by its editor's width, at most 999px for two columns and 395px for one. The
  // editor's content is the window's width less 130px up to 760px, less 158px from there until
  // the cards share the width.
  for (const [width, columns] of [
    [1158, 8],
    [1157, 2],
    [700, 2],
    [526, 2],
    [525, 1],
    [420, 1],
  ]) {
    it(`lays a split line's controls in ${columns} column(s) at ${width}px`, { timeout: TIMEOUT }, async () => {
      await atWidth(app, width);
      await showView(app, 'functions');
      assert.equal(await columnCount(app, '.split-line > *', '.split-line'), columns);
    });
  }

  for (const [width, fullWidth] of [
    [1000, false],
    [761, false],
    [760, true],
    [420, true],
  ]) {
    it(`${fullWidth ? 'stretches' : 'does not stretch'} the import buttons across their row at ${width}px`, { timeout: TIMEOUT }, async () => {
      await atWidth(app, width);
      await showView(app, 'import');
      const [row, ...buttons] = await boxesOf(app, '.card > .row, #importUrl, #importFile, #clear');
      const full = buttons.map((button) => Math.round(button.width) === Math.round(row.width));
      assert.deepEqual(full, [fullWidth, fullWidth, fullWidth]);
    });
  }

  for (const width of [1300, 1100, 1000, 760, 700, 600, 420]) {
    it(`keeps the export check boxes 18px square at ${width}px`, { timeout: TIMEOUT }, async () => {
      await atWidth(app, width);
      await showView(app, 'export');
      const boxes = await boxesOf(app, '#updatedOnly, #includeFreeDays');
      assert.deepEqual(
        boxes.map(({ width: w, height: h }) => [w, h]),
        [
          [18, 18],
          [18, 18],
        ],
      );
    });
  }
});
