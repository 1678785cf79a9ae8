// Long tables show their first screens at once; the rows past them are held back as
// markup and join the page in slices between paints: the web view takes far longer to
// parse and lay out a year of rows, each with a select box, than to paint one screen.
// Until its rows have all joined, a table is followed by a spacer as tall as they are
// expected to be, so that the page has its full height: a jump to its end (End, the
// scroll bar) reaches the spacer, and all the rows join at once.

/** No table row is lower (px), so the first rows cover the window and never fall short of it. */
const LOWEST_ROW = 40;
const ROWS_PER_SLICE = 200;
export const SPACER_CLASS = 'held-rows';

export interface Viewport {
  readonly innerHeight: number;
  readonly scrollY: number;
}

/** How many rows of a table cover the window down to its bottom, as far as it is scrolled. */
export const firstRowsOf = (viewport: Viewport): number => Math.ceil((viewport.scrollY + viewport.innerHeight) / LOWEST_ROW);

/**
 * Cuts the row lists of a render: a table body's markup keeps its first rows, and the
 * rest are kept, in the order of the bodies in the markup, for `holdRows`.
 */
export class RowCut {
  readonly heldRows: string[][] = [];

  constructor(private readonly firstRows: number) {}

  tableBody(rows: readonly string[]): string {
    this.heldRows.push(rows.slice(this.firstRows));
    let markup = '<tbody>';
    for (let index = 0; index < rows.length && index < this.firstRows; index += 1) markup += rows[index];
    return `${markup}</tbody>`;
  }
}

/** The markup of a table body of `rows`, cut when the render cuts its long tables. */
export function tableBodyMarkup(rows: readonly string[], cut?: RowCut): string {
  return cut ? cut.tableBody(rows) : `<tbody>${rows.join('')}</tbody>`;
}

/** Runs `step` once the next frame has been painted. */
function afterNextPaint(step: () => void): void {
  requestAnimationFrame(() => setTimeout(step, 0));
}

interface HeldTable {
  readonly body: HTMLTableSectionElement;
  readonly rows: readonly string[];
  joined: number;
  readonly spacer: HTMLElement;
  readonly rowHeight: number;
}

let held: HeldTable[] = [];
let run = 0;

function fitSpacer(table: HeldTable): void {
  const waiting = table.rows.length - table.joined;
  if (waiting === 0) table.spacer.remove();
  // The one size the script sets: it stands for rows the page does not hold yet.
  else table.spacer.style.height = `${Math.round(waiting * table.rowHeight)}px`;
}

function join(table: HeldTable, count: number): void {
  const end = Math.min(table.joined + count, table.rows.length);
  let markup = '';
  for (let index = table.joined; index < end; index += 1) markup += table.rows[index];
  table.body.insertAdjacentHTML('beforeend', markup);
  table.joined = end;
  fitSpacer(table);
}

const isWaiting = (table: HeldTable): boolean => table.joined < table.rows.length;

/**
 * Holds `rows` back from the end of `body`, with a spacer after its table, and lets them
 * join the page slice by slice after the next paints.
 */
export function holdRows(body: HTMLTableSectionElement, rows: readonly string[], nextSlice = afterNextPaint): void {
  const table = body.closest('table');
  if (rows.length === 0 || !table) return;
  const spacer = document.createElement('div');
  spacer.className = SPACER_CLASS;
  table.after(spacer);
  const shown = body.rows.length;
  const rowHeight = shown > 0 ? body.getBoundingClientRect().height / shown : 0;
  const entry: HeldTable = { body, rows, joined: 0, spacer, rowHeight };
  fitSpacer(entry);
  held.push(entry);
  if (held.length > 1) return;
  const current = run;
  const joinSlice = (): void => {
    if (current !== run) return;
    const table = held.find(isWaiting);
    if (table) join(table, ROWS_PER_SLICE);
    held = held.filter(isWaiting);
    if (held.length > 0) nextSlice(joinSlice);
  };
  nextSlice(joinSlice);
}

/** Whether a table still holds rows back. */
export const holdsRows = (): boolean => held.length > 0;

/** Whether the spacer of a table that holds rows back has come into a window `innerHeight` high. */
export const heldRowsInView = (innerHeight: number): boolean =>
  held.some((table) => table.spacer.getBoundingClientRect().top < innerHeight);

/** Lets every held row join the page now: a render must find its tables whole. */
export function joinHeldRows(): void {
  for (const table of held) join(table, Infinity);
  dropHeldRows();
}

/** Forgets the held rows of a view that leaves the page. */
export function dropHeldRows(): void {
  held = [];
  run += 1;
}
