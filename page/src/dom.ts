// DOM helpers: the controls of what the page shows, served by listeners on its root,
// and patching the rows of a table body that changed.

import { patchElement } from './morph';

/** What an event on a control of the page does. */
export interface Control {
  /** A click on a button, the change or the input event on any other control. */
  readonly on: 'click' | 'change' | 'input';
  readonly selector: string;
  readonly handle: (element: HTMLElement, event: Event) => void;
}

const CONTROL_EVENTS = ['click', 'change', 'input'] as const;

/**
 * Listens once on `root` for the events of every control: the elements stay from one render
 * to the next, so a listener on each would have to be added to the new ones alone. The
 * first of `shown()` whose selector the event's element matches handles it.
 */
export function serveControls(root: HTMLElement, shown: () => readonly Control[]): void {
  for (const type of CONTROL_EVENTS) {
    root.addEventListener(type, (event) => {
      if (!(event.target instanceof Element)) return;
      for (const control of shown()) {
        if (control.on !== type) continue;
        const element = event.target.closest<HTMLElement>(control.selector);
        if (element && root.contains(element)) {
          control.handle(element, event);
          return;
        }
      }
    });
  }
}

/**
 * Turns the rows of `body`, built from the markup `shown`, into those of `next`: the
 * rows both lists begin and end with stay untouched, and only the ones between are
 * patched, added or removed. One changed shift so costs one row, not the table.
 */
export function patchChangedRows(body: HTMLTableSectionElement, shown: readonly string[], next: readonly string[]): void {
  let start = 0;
  while (start < shown.length && start < next.length && shown[start] === next[start]) start += 1;
  let shownEnd = shown.length;
  let nextEnd = next.length;
  while (shownEnd > start && nextEnd > start && shown[shownEnd - 1] === next[nextEnd - 1]) {
    shownEnd -= 1;
    nextEnd -= 1;
  }
  const patchedEnd = Math.min(shownEnd, nextEnd);
  for (let index = start; index < patchedEnd; index += 1) patchElement(body.rows[index], next[index]);
  if (shownEnd > patchedEnd) {
    const removed = document.createRange();
    removed.setStartBefore(body.rows[patchedEnd]);
    removed.setEndAfter(body.rows[shownEnd - 1]);
    removed.deleteContents();
  }
  if (nextEnd > patchedEnd) {
    const markup = next.slice(patchedEnd, nextEnd).join('');
    const following = body.rows[patchedEnd];
    if (following) following.insertAdjacentHTML('beforebegin', markup);
    else body.insertAdjacentHTML('beforeend', markup);
  }
}
