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

/** One row of a table as a view builds it: its record's key and its markup. */
export interface KeyedRow {
  readonly key: string;
  readonly markup: string;
}

/** New rows from their markup, parsed in one go. */
function rowsFromMarkup(markup: readonly string[]): HTMLTableRowElement[] {
  if (markup.length === 0) return [];
  const holder = document.createElement('tbody');
  holder.innerHTML = markup.join('');
  return [...holder.rows];
}

/**
 * Turns the rows of `body`, built from `shown`, into those of `next`. The rows both lists
 * begin and end with stay untouched; those between are matched by key, so that a row stays
 * the same element wherever its record moves, and only a row whose markup changed is
 * patched. One changed shift so costs its own rows, not the table. A row in `rebuild` is
 * made anew from its markup rather than kept.
 *
 * New rows that end the table from `holdFrom` on are not made: their markup is handed back
 * for the caller to add later.
 */
export function patchChangedRows(
  body: HTMLTableSectionElement,
  shown: readonly KeyedRow[],
  next: readonly KeyedRow[],
  rebuild: ReadonlySet<HTMLTableRowElement> = new Set(),
  holdFrom = Infinity,
): string[] {
  const keeps = (shownIndex: number, nextIndex: number): boolean =>
    shown[shownIndex].markup === next[nextIndex].markup && (rebuild.size === 0 || !rebuild.has(body.rows[shownIndex]));
  let start = 0;
  while (start < shown.length && start < next.length && keeps(start, start)) start += 1;
  let shownEnd = shown.length;
  let nextEnd = next.length;
  while (shownEnd > start && nextEnd > start && keeps(shownEnd - 1, nextEnd - 1)) {
    shownEnd -= 1;
    nextEnd -= 1;
  }
  const reusable = new Map<string, { row: HTMLTableRowElement; markup: string }>();
  const leaving = new Set<HTMLTableRowElement>();
  for (let index = start; index < shownEnd; index += 1) {
    const row = body.rows[index];
    leaving.add(row);
    if (!rebuild.has(row)) reusable.set(shown[index].key, { row, markup: shown[index].markup });
  }
  let madeEnd = nextEnd;
  if (nextEnd === next.length) {
    while (madeEnd > Math.max(start, holdFrom) && !reusable.has(next[madeEnd - 1].key)) madeEnd -= 1;
  }
  const middle = next.slice(start, madeEnd);
  const made = rowsFromMarkup(middle.filter(({ key }) => !reusable.has(key)).map(({ markup }) => markup));
  // Rows are put in place before this one; a row already there stays where it is.
  let place: Element | null = body.rows[start] ?? null;
  let madeIndex = 0;
  for (const { key, markup } of middle) {
    const kept = reusable.get(key);
    let row: HTMLTableRowElement;
    if (kept) {
      reusable.delete(key);
      if (kept.markup !== markup) patchElement(kept.row, markup);
      row = kept.row;
    } else {
      row = made[madeIndex];
      madeIndex += 1;
    }
    leaving.delete(row);
    if (row === place) place = row.nextElementSibling;
    else body.insertBefore(row, place);
  }
  for (const row of leaving) row.remove();
  return next.slice(madeEnd, nextEnd).map(({ markup }) => markup);
}
