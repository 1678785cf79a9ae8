import { describe, expect, it } from 'vitest';
import { revealRows } from '../src/rowReveal';

/** A view of tables with the given numbers of rows, in a fresh root. */
function viewWithTables(...rowCounts: number[]): HTMLElement {
  const root = document.createElement('div');
  const tables = rowCounts.map(
    (count) => `<table><tbody>${'<tr><td>x</td></tr>'.repeat(count)}</tbody></table>`,
  );
  root.innerHTML = `<header></header><main>${tables.join('')}</main>`;
  return root;
}

/** A render that built every row anew. */
const everyRow = () => true;

/** How many rows of each table are hidden. */
const hiddenCounts = (root: HTMLElement): number[] =>
  [...root.querySelectorAll('tbody')].map((body) => [...body.rows].filter((row) => row.hidden).length);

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

describe('revealRows', () => {
  it.each([
    ['a table that fits the window', [20], { innerHeight: 800, scrollY: 0 }, [[0]]],
    ['a long table', [500], { innerHeight: 800, scrollY: 0 }, [[480], [280], [80], [0]]],
    ['a long table seen from further down', [500], { innerHeight: 800, scrollY: 4000 }, [[380], [180], [0]]],
    ['two tables, shown in page order', [150, 100], { innerHeight: 400, scrollY: 0 }, [[140, 90], [0, 30], [0, 0]]],
  ])('shows %s slice by slice after the rows in view', (_case, rowCounts, viewport, hiddenPerSlice) => {
    const root = viewWithTables(...rowCounts);
    const slices = manualSlices();
    revealRows(root, everyRow, viewport, slices.schedule);
    const seen = [hiddenCounts(root)];
    while (slices.waiting > 0) {
      slices.runNext();
      seen.push(hiddenCounts(root));
    }
    expect(seen).toEqual(hiddenPerSlice);
  });

  it('hides only rows past those in view, the first of them in their place', () => {
    const root = viewWithTables(50);
    revealRows(root, everyRow, { innerHeight: 400, scrollY: 0 }, () => {});
    const rows = [...(root.querySelector('tbody') as HTMLTableSectionElement).rows];
    expect(rows.findIndex((row) => row.hidden)).toBe(10);
    expect(rows.slice(10).every((row) => row.hidden)).toBe(true);
  });

  it('leaves the rows of an earlier render to the next one', () => {
    const earlier = viewWithTables(500);
    const slices = manualSlices();
    revealRows(earlier, everyRow, { innerHeight: 800, scrollY: 0 }, slices.schedule);
    const later = viewWithTables(10);
    revealRows(later, everyRow, { innerHeight: 800, scrollY: 0 }, slices.schedule);
    slices.runNext();
    expect(hiddenCounts(earlier)).toEqual([480]);
    expect(slices.waiting).toBe(0);
    expect(hiddenCounts(later)).toEqual([0]);
  });

  it('leaves the rows already shown alone and takes over those an earlier render still holds back', () => {
    const root = viewWithTables(500);
    const slices = manualSlices();
    const viewport = { innerHeight: 800, scrollY: 0 };
    revealRows(root, everyRow, viewport, slices.schedule);
    slices.runNext();
    const shown = [...root.querySelectorAll<HTMLTableRowElement>('tbody tr')].filter((row) => !row.hidden);
    expect(shown).toHaveLength(220);
    // A render that patched the table in place and added two rows at its end.
    const body = root.querySelector('tbody') as HTMLTableSectionElement;
    body.insertAdjacentHTML('beforeend', '<tr><td>ny</td></tr><tr><td>ny</td></tr>');
    revealRows(root, (row) => row.sectionRowIndex >= 500, viewport, slices.schedule);
    expect(shown.every((row) => !row.hidden)).toBe(true);
    expect(hiddenCounts(root)).toEqual([282]);
    const seen: number[][] = [];
    while (slices.waiting > 0) {
      slices.runNext();
      seen.push(hiddenCounts(root));
    }
    // The earlier render's slice, still queued, does nothing.
    expect(seen).toEqual([[282], [82], [0]]);
  });
});
