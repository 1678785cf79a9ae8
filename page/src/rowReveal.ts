// Long tables show their first screens at once and lay out the rest in slices after
// the first paint: the web view takes far longer to lay out a year of rows, each with
// a select box, than to build them, and only the rows in view are needed to paint.
// The rows are all there from the start; those past the first screens are only
// hidden until their slice comes.

/** No table row is lower (px), so the first rows cover the window and never fall short of it. */
const LOWEST_ROW = 40;
const ROWS_PER_SLICE = 200;

export interface Viewport {
  readonly innerHeight: number;
  readonly scrollY: number;
}

/** Runs `step` once the next frame has been painted. */
function afterNextPaint(step: () => void): void {
  requestAnimationFrame(() => setTimeout(step, 0));
}

let currentRun = 0;

/**
 * Hides the rows of the tables in `root` that a render just built (`isNew`) past the first
 * screens, and shows every hidden row again slice by slice between paints. Rows already
 * shown stay shown, and rows an earlier render still holds back are taken over.
 */
export function revealRows(
  root: ParentNode,
  isNew: (row: HTMLTableRowElement) => boolean,
  viewport: Viewport,
  nextSlice = afterNextPaint,
): void {
  currentRun += 1;
  const run = currentRun;
  const firstRows = Math.ceil((viewport.scrollY + viewport.innerHeight) / LOWEST_ROW);
  const waiting: HTMLTableRowElement[] = [];
  for (const body of root.querySelectorAll('tbody')) {
    const rows = (body as HTMLTableSectionElement).rows;
    for (let index = 0; index < rows.length; index += 1) {
      const row = rows[index];
      const held = index >= firstRows && isNew(row);
      if (held) row.hidden = true;
      if (held || row.hidden) waiting.push(row);
    }
  }
  if (waiting.length === 0) return;
  let next = 0;
  const showSlice = (): void => {
    if (run !== currentRun) return;
    const end = Math.min(next + ROWS_PER_SLICE, waiting.length);
    for (; next < end; next += 1) waiting[next].hidden = false;
    if (next < waiting.length) nextSlice(showSlice);
  };
  nextSlice(showSlice);
}
