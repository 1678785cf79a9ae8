import { afterEach, describe, expect, it, vi } from 'vitest';
import { dropHeldRows, heldRowsInView, holdRows, holdsRows, joinHeldRows, RowCut, SPACER_CLASS, tableBodyMarkup } from '../src/rowReveal';

afterEach(() => {
  dropHeldRows();
  vi.restoreAllMocks();
});

const rowsNamed = (prefix: string, count: number) => Array.from({ length: count }, (_, index) => `<tr><td>${prefix}${index}</td></tr>`);

/** A view of tables whose bodies hold the given numbers of rows, in the document. */
function viewWithTables(...rowCounts: number[]): HTMLTableSectionElement[] {
  document.body.innerHTML = `<main>${rowCounts.map((count) => `<table>${tableBodyMarkup(rowsNamed('x', count))}</table>`).join('')}</main>`;
  return [...document.querySelectorAll('tbody')];
}

const rowCounts = (bodies: HTMLTableSectionElement[]) => bodies.map((body) => body.rows.length);
const spacers = () => document.querySelectorAll(`.${SPACER_CLASS}`).length;

/** Collects the slices instead of waiting for paints. */
function manualSlices() {
  const pending: Array<() => void> = [];
  return {
    schedule: (step: () => void) => pending.push(step),
    runNext: () => pending.shift()?.(),
    get waiting() {
      return pending.length;
    },
  };
}

describe('RowCut', () => {
  it('keeps the first rows of each table body in the markup and the rest for later, in page order', () => {
    const cut = new RowCut(2);
    const markup = tableBodyMarkup(rowsNamed('a', 5), cut) + tableBodyMarkup(rowsNamed('b', 1), cut);
    expect(markup).toBe(`<tbody>${rowsNamed('a', 2).join('')}</tbody><tbody>${rowsNamed('b', 1).join('')}</tbody>`);
    expect(cut.heldRows).toEqual([rowsNamed('a', 5).slice(2), []]);
  });

  it('leaves a table whole without a cut', () => {
    expect(tableBodyMarkup(rowsNamed('a', 3))).toBe(`<tbody>${rowsNamed('a', 3).join('')}</tbody>`);
  });
});

describe('holdRows', () => {
  it('lets the held rows join slice by slice after paints, the tables in page order, each with a spacer until done', () => {
    const bodies = viewWithTables(10, 2);
    const slices = manualSlices();
    holdRows(bodies[0], rowsNamed('a', 250), slices.schedule);
    holdRows(bodies[1], rowsNamed('b', 100), slices.schedule);
    const seen = [[...rowCounts(bodies), spacers()]];
    while (slices.waiting > 0) {
      slices.runNext();
      seen.push([...rowCounts(bodies), spacers()]);
    }
    expect(seen).toEqual([[10, 2, 2], [210, 2, 2], [260, 2, 1], [260, 102, 0]]);
    expect(bodies[0].rows[10].textContent).toBe('a0');
    expect(bodies[0].rows[259].textContent).toBe('a249');
    expect(holdsRows()).toBe(false);
  });

  it('puts the spacer right after the table', () => {
    const [body] = viewWithTables(1);
    holdRows(body, rowsNamed('a', 3), () => {});
    expect(body.closest('table')?.nextElementSibling?.className).toBe(SPACER_CLASS);
  });

  it('holds nothing back and adds no spacer for no rows', () => {
    const [body] = viewWithTables(3);
    const schedule = vi.fn();
    holdRows(body, [], schedule);
    expect([holdsRows(), spacers(), schedule.mock.calls.length]).toEqual([false, 0, 0]);
  });

  it('joins every held row at once on demand, and the slices still queued then do nothing', () => {
    const bodies = viewWithTables(5, 5);
    const slices = manualSlices();
    holdRows(bodies[0], rowsNamed('a', 500), slices.schedule);
    holdRows(bodies[1], rowsNamed('b', 50), slices.schedule);
    joinHeldRows();
    expect([...rowCounts(bodies), spacers(), holdsRows()]).toEqual([505, 55, 0, false]);
    slices.runNext();
    expect(rowCounts(bodies)).toEqual([505, 55]);
    expect(slices.waiting).toBe(0);
  });

  it('lets no row of a dropped view join, and holds the next view\'s rows on their own', () => {
    const [earlier] = viewWithTables(5);
    const slices = manualSlices();
    holdRows(earlier, rowsNamed('a', 500), slices.schedule);
    dropHeldRows();
    const [later] = viewWithTables(5);
    holdRows(later, rowsNamed('b', 300), slices.schedule);
    while (slices.waiting > 0) slices.runNext();
    expect([earlier.rows.length, later.rows.length]).toEqual([5, 305]);
  });

  it.each([
    ['below the window', 900, false],
    ['at its lower edge', 799, true],
    ['in the middle of it', 300, true],
  ])('tells whether the spacer of held rows is in view: %s', (_case, top, inView) => {
    const [body] = viewWithTables(5);
    holdRows(body, rowsNamed('a', 10), () => {});
    const spacer = document.querySelector(`.${SPACER_CLASS}`) as HTMLElement;
    vi.spyOn(spacer, 'getBoundingClientRect').mockReturnValue({ top } as DOMRect);
    expect(heldRowsInView(800)).toBe(inView);
  });
});
