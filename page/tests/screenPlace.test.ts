import { afterEach, describe, expect, it } from 'vitest';
import {
  controlKey,
  findControl,
  followFocusMove,
  noteFocus,
  noteScrolls,
  restoreFocus,
  restoreScrolls,
} from '../src/screenPlace';
import { FakeWindow } from './support';

/** `markup` in a fresh root in the document, as the page's root is. */
function rootWith(markup: string): HTMLElement {
  document.body.innerHTML = '<div id="app"></div>';
  const root = document.getElementById('app') as HTMLElement;
  root.innerHTML = markup;
  return root;
}

function element<E extends HTMLElement = HTMLInputElement>(root: ParentNode, selector: string): E {
  const found = root.querySelector<E>(selector);
  if (!found) throw new Error(`no ${selector}`);
  return found;
}

/** The same markup built again, as a render does: every element new. */
function rebuilt(root: HTMLElement): HTMLElement {
  root.innerHTML = root.innerHTML;
  return root;
}

afterEach(() => {
  document.body.innerHTML = '';
});

const HOSTILE_ID = 'a"] [x="<b>\'\\';
const CONTROLS =
  '<nav><button data-tab="import">Import</button><button data-tab="functions">Funktioner</button></nav>' +
  '<main><input type="text" id="url">' +
  `<input type="text" data-fn="fn-1" data-field="name"><input type="text" data-fn="fn-1" data-field="keywords">` +
  `<input type="text" data-fn="${HOSTILE_ID.replaceAll('&', '&amp;').replaceAll('"', '&quot;').replaceAll('<', '&lt;')}" data-field="name">` +
  '<select data-event-fn="shift-1"></select><select data-event-fn="shift-2"></select><select data-event-fn="shift-1"></select>' +
  '<button data-delete-split="fn-1" data-index="0">Slet</button><button data-delete-split="fn-1" data-index="1">Slet</button>' +
  '<button class="plain">Uden mærker</button></main>';

describe('controlKey and findControl', () => {
  it.each([
    ['an id', '#url'],
    ['a tab button', '[data-tab="functions"]'],
    ['a card field, by function and field', '[data-field="keywords"]'],
    ['a field of a function whose id holds quotes, brackets and a backslash', 'input:nth-of-type(4)'],
    ['the second select of a split shift, whose rows share their uid', 'select:nth-of-type(3)'],
    ['a split line button, by function and index', '[data-index="1"]'],
  ])('finds %s again in the markup built anew', (_case, selector) => {
    const root = rootWith(CONTROLS);
    const before = element<HTMLElement>(root, selector);
    const key = controlKey([root], before);
    const after = findControl([rebuilt(root)], key!);
    expect(after).not.toBe(before);
    expect(after).toBe(element(root, selector));
  });

  it('knows no control without an id or data attributes', () => {
    const root = rootWith(CONTROLS);
    expect(controlKey([root], element(root, '.plain'))).toBeUndefined();
  });

  it('knows no control outside the places it is given', () => {
    const root = rootWith(CONTROLS);
    const outside = document.createElement('input');
    outside.id = 'url';
    document.body.append(outside);
    expect(controlKey([element(root, 'nav')], outside)).toBeUndefined();
  });

  it.each([
    ['a field whose function is gone', '<input data-fn="fn-2" data-field="name">'],
    ['a field with a further data attribute', '<input data-fn="fn-1" data-field="name" data-split="fn-1">'],
    ['another kind of element with the same marks', '<select data-fn="fn-1" data-field="name"></select>'],
    ['fewer controls sharing the marks than before', '<select data-event-fn="shift-1"></select>'],
  ])('finds nothing for %s', (_case, markup) => {
    const root = rootWith(CONTROLS);
    const keys = [element(root, '[data-field="name"]'), element(root, 'select:nth-of-type(3)')].map((control) =>
      controlKey([root], control),
    );
    root.innerHTML = markup;
    expect(keys.map((key) => findControl([root], key!))).toEqual([undefined, undefined]);
  });
});

describe('noteFocus and restoreFocus', () => {
  it('gives the focus back to the text field found again, with its caret and selection', () => {
    const root = rootWith('<input type="text" data-fn="fn-1" data-field="name" value="Dagvagt M3"><textarea id="free">linje 1\nlinje 2</textarea>');
    for (const [selector, start, end, direction] of [
      ['input', 3, 7, 'backward'],
      ['textarea', 8, 8, 'none'],
    ] as const) {
      const field = element<HTMLInputElement | HTMLTextAreaElement>(root, selector);
      field.focus();
      field.setSelectionRange(start, end, direction);
      const place = noteFocus(root);
      restoreFocus(rebuilt(root), place);
      const found = element<HTMLInputElement | HTMLTextAreaElement>(root, selector);
      expect(document.activeElement).toBe(found);
      expect([found.selectionStart, found.selectionEnd, found.selectionDirection]).toEqual([start, end, direction]);
    }
  });

  it.each([
    ['a select', 'select', '<select data-event-fn="shift-1"><option>a</option></select>'],
    ['a number field, which has no caret', 'input', '<input type="number" data-fn="fn-1" data-field="alarmMinutes" value="15">'],
    ['a tab button', 'button', '<button data-tab="calendar">Kalender</button>'],
  ])('gives the focus back to %s', (_case, selector, markup) => {
    const root = rootWith(markup);
    element<HTMLElement>(root, selector).focus();
    const place = noteFocus(root);
    restoreFocus(rebuilt(root), place);
    expect(document.activeElement).toBe(element(root, selector));
  });

  it('notes nothing when the focus is outside the page root or on nothing', () => {
    const root = rootWith('<input id="url">');
    expect(noteFocus(root)).toBeUndefined();
    const outside = document.createElement('input');
    document.body.append(outside);
    outside.focus();
    expect(noteFocus(root)).toBeUndefined();
  });

  it('leaves the focus alone when the control is gone', () => {
    const root = rootWith('<button data-delete-fn="fn-1">Slet funktion</button>');
    element<HTMLElement>(root, 'button').focus();
    const place = noteFocus(root);
    root.innerHTML = '<button data-delete-fn="fn-2">Slet funktion</button>';
    restoreFocus(root, place);
    expect(document.activeElement).toBe(document.body);
  });
});

describe('followFocusMove', () => {
  /** Moves the focus from `from` towards `to` as the engine ends a move: a focusout on the field left. */
  const endMove = (from: Element, to: Element | null) =>
    from.dispatchEvent(new FocusEvent('focusout', { bubbles: true, relatedTarget: to }));

  it('gives the focus to the control found again for where the replaced field was moving it, the caret at its end', () => {
    const root = rootWith('<main><input data-fn="fn-1" data-field="name"><input data-fn="fn-1" data-field="keywords" value="dag, dagvagt"></main>');
    const [name, keywords] = root.querySelectorAll('input');
    const replaced = [...root.children];
    rebuilt(root);
    followFocusMove(replaced, root);
    const found = element(root, '[data-field="keywords"]');
    found.select();
    endMove(name, keywords);
    expect(document.activeElement).toBe(found);
    expect([found.selectionStart, found.selectionEnd]).toEqual([12, 12]);
  });

  it('gives the focus to a control moved to that has no caret', () => {
    const root = rootWith('<main><input data-fn="fn-1" data-field="name"><select data-fn="fn-1" data-field="busyStatus"></select></main>');
    const name = element(root, 'input');
    const busy = element<HTMLSelectElement>(root, 'select');
    const replaced = [...root.children];
    rebuilt(root);
    followFocusMove(replaced, root);
    endMove(name, busy);
    expect(document.activeElement).toBe(element(root, 'select'));
  });

  it.each([
    ['the focus leaving for nothing', null],
    ['the focus leaving for an element outside the replaced content', document.createElement('input')],
  ])('moves nothing for %s', (_case, to) => {
    const root = rootWith('<main><input data-fn="fn-1" data-field="name"></main>');
    const name = element(root, 'input');
    const replaced = [...root.children];
    rebuilt(root);
    followFocusMove(replaced, root);
    endMove(name, to);
    expect(document.activeElement).toBe(document.body);
  });
});

describe('noteScrolls and restoreScrolls', () => {
  const markup =
    '<main><section><div class="split-editor"><div class="split-line"></div></div><div class="split-editor"></div></section>' +
    '<textarea id="free"></textarea></main>';

  it('scrolls the window and every scrolled box found again in its place', () => {
    const root = rootWith(markup);
    const view = new FakeWindow();
    view.scrollTo(0, 640);
    const [, second] = root.querySelectorAll<HTMLElement>('.split-editor');
    second.scrollLeft = 240;
    element<HTMLElement>(root, '#free').scrollTop = 30;
    const place = noteScrolls(root, view);
    view.scrollTo(0, 0);
    restoreScrolls(rebuilt(root), view, place);
    expect([view.scrollX, view.scrollY]).toEqual([0, 640]);
    const offsets = [...root.querySelectorAll<HTMLElement>('.split-editor, #free')].map((box) => [box.scrollLeft, box.scrollTop]);
    expect(offsets).toEqual([
      [0, 0],
      [240, 0],
      [0, 30],
    ]);
  });

  it('scrolls no box that is now another kind of element', () => {
    const root = rootWith(markup);
    element<HTMLElement>(root, '#free').scrollTop = 30;
    const place = noteScrolls(root, new FakeWindow());
    root.innerHTML = '<main><section></section><input id="free"></main>';
    restoreScrolls(root, new FakeWindow(), place);
    expect(element(root, '#free').scrollTop).toBe(0);
  });
});
