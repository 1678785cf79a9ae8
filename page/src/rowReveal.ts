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
 * Hides the rows of the view just rendered in `root` that lie past the first screens,
 * and shows them again slice by slice between paints. The next full render takes over.
 */
export function revealRows(root: HTMLElement, viewport: Viewport = window, nextSlice = afterNextPaint): void {
  currentRun += 1;
  const run = currentRun;
  // Read before the new rows are laid out, so the rows down to where the view is scrolled come first.
  const firstRows = Math.ceil((viewport.scrollY + viewport.innerHeight) / LOWEST_ROW);
  const waiting: HTMLTableRowElement[] = [];
  for (const body of root.querySelectorAll('main tbody')) {
    const rows = (body as HTMLTableSectionElement).rows;
    for (let index = firstRows; index < rows.length; index += 1) waiting.push(rows[index]);
  }
  if (waiting.length === 0) return;
  for (const row of waiting) row.hidden = true;
  let next = 0;
  const showSlice = (): void => {
    if (run !== currentRun) return;
    const end = Math.min(next + ROWS_PER_SLICE, waiting.length);
    for (; next < end; next += 1) waiting[next].hidden = false;
    if (next < waiting.length) nextSlice(showSlice);
  };
  nextSlice(showSlice);
}
