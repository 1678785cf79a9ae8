import { manualChoice, setShiftFunction } from '../classify';
import { localInstant } from '../dates';
import { patchChangedRows, type Control, type KeyedRow } from '../dom';
import { buildExportPosts, functionOfShift } from '../exportPosts';
import { escapeHtml } from '../html';
import { KEY_ATTRIBUTE, patchElement, recordKeys } from '../morph';
import { holdRows, tableBodyMarkup, type RowCut } from '../rowReveal';
import { getState } from '../store';
import type { ExportPost, RosterFunction } from '../types';
import { toText } from '../values';
import { timeRangeOf } from './cells';

/** Elapsed hours of all posts, so a night across a clock change counts as worked. */
export function hourSum(posts: readonly ExportPost[]): number {
  let milliseconds = 0;
  for (const post of posts) {
    const duration = localInstant(post.dtend) - localInstant(post.dtstart);
    // An unreadable or reversed post adds nothing rather than spoiling the sum.
    if (duration > 0) milliseconds += duration;
  }
  return milliseconds / 3_600_000;
}

const formatHours = (hours: number): string => (Math.round(hours * 100) / 100).toFixed(2);

function statsLine(posts: readonly ExportPost[]): string {
  const { events, functions } = getState();
  return (
    '<div class="stats">' +
    `<span><b>${events.length}</b> importerede poster</span>` +
    `<span><b>${posts.length}</b> eksportposter</span>` +
    `<span><b>${formatHours(hourSum(posts))}</b> timer</span>` +
    `<span><b>${functions.length}</b> funktioner</span>` +
    '</div>'
  );
}

interface FunctionOption {
  id: string;
  markup: string;
  selectedMarkup: string;
}

/** The option of every function, built once per render rather than once per row. */
function functionOptions(functions: readonly RosterFunction[]): FunctionOption[] {
  return functions.map((fn) => {
    const value = `<option value="${escapeHtml(fn.id)}"`;
    const label = `>${escapeHtml(fn.name)}</option>`;
    return { id: fn.id, markup: value + label, selectedMarkup: `${value} selected${label}` };
  });
}

function functionSelect(post: ExportPost, options: readonly FunctionOption[]): string {
  const chosen = functionOfShift(post)?.id;
  let markup = '';
  for (const option of options) markup += option.id === chosen ? option.selectedMarkup : option.markup;
  return `<select data-event-fn="${escapeHtml(post.uid)}"><option value="">—</option>${markup}</select>`;
}

function postRow(post: ExportPost, key: string, options: readonly FunctionOption[]): string {
  const time = timeRangeOf(post);
  const pill = post.isSplitEvent ? ' <span class="pill split">split</span>' : '';
  return (
    `<tr ${KEY_ATTRIBUTE}="${escapeHtml(key)}">` +
    `<td>${escapeHtml(toText(post.dtstart).slice(0, 10))}</td>` +
    `<td>${escapeHtml(time)}</td>` +
    `<td>${escapeHtml(post.exportSummary)}${pill}</td>` +
    `<td>${escapeHtml(post.summary)}</td>` +
    `<td>${functionSelect(post, options)}</td>` +
    `<td>${escapeHtml(post.exportBusyStatus)}</td>` +
    '</tr>'
  );
}

const HEADINGS = ['Dato', 'Tid', 'Eksporttitel', 'Original', 'Funktion', 'Vis som'];

const VIEW_START =
  '<section class="card"><h2>Kalender / eksportpreview</h2>' +
  '<p>Viser de poster, der faktisk eksporteres, inkl. splitlinjer og uden funktioner markeret “Eksportér ikke”.</p>';
const TABLE_START = `<table><thead><tr>${HEADINGS.map((heading) => `<th>${heading}</th>`).join('')}</tr></thead>`;
const VIEW_END = '</table></section>';

interface CalendarContent {
  stats: string;
  rows: KeyedRow[];
}

function calendarContent(): CalendarContent {
  const posts = buildExportPosts();
  const options = functionOptions(getState().functions);
  // The rows of one shift share its uid, as do shifts that repeat a uid; the first row of
  // each keeps its key when the shift is split or moved.
  const keys = recordKeys(posts.map((post) => toText(post.uid)));
  const rows = posts.map((post, index) => ({ key: keys[index], markup: postRow(post, keys[index], options) }));
  return { stats: statsLine(posts), rows };
}

// The rows each table body on screen was built from: a later change then patches only the
// rows whose markup differs. Weak, so that a table no longer shown is not kept alive.
const renderedRows = new WeakMap<HTMLTableSectionElement, readonly KeyedRow[]>();
/** The rows of the last markup built, until the page shows them. */
let lastRows: readonly KeyedRow[] = [];

export function renderCalendarView(cut?: RowCut): string {
  const { stats, rows } = calendarContent();
  lastRows = rows;
  const body = tableBodyMarkup(rows.map((row) => row.markup), cut);
  return VIEW_START + stats + TABLE_START + body + VIEW_END;
}

const tableBody = (root: HTMLElement): HTMLTableSectionElement | null => root.querySelector('main tbody');

export function calendarViewRendered(root: HTMLElement): void {
  const body = tableBody(root);
  if (body) renderedRows.set(body, lastRows);
}

export const calendarViewControls: readonly Control[] = [
  {
    on: 'change',
    selector: 'select[data-event-fn]',
    handle: (select) =>
      setShiftFunction(select.dataset.eventFn ?? '', manualChoice(getState().functions, (select as HTMLSelectElement).value)),
  },
];

/** The choice a select's markup makes: its option marked selected, else the first. */
function markupChoice(select: HTMLSelectElement): number {
  for (const option of select.options) if (option.defaultSelected) return option.index;
  return 0;
}

/**
 * The rows whose choice the user moved and the change left as they were (a day-off row):
 * the choice must be undone on screen. They are made anew rather than set back, since a
 * select set back by script may still take the choice it last reported for its own, and
 * then not report the same choice made again.
 */
function rowsToUndo(body: HTMLTableSectionElement, shownRows: readonly KeyedRow[], next: readonly KeyedRow[]) {
  const undo = new Set<HTMLTableRowElement>();
  let nextMarkup: Map<string, string> | undefined;
  for (const select of body.querySelectorAll('select')) {
    const row = select.closest('tr');
    if (!row || select.selectedIndex === markupChoice(select)) continue;
    nextMarkup ??= new Map(next.map(({ key, markup }) => [key, markup]));
    const shown = shownRows[row.sectionRowIndex];
    if (nextMarkup.get(shown.key) === shown.markup) undo.add(row);
  }
  return undo;
}

/**
 * Brings the view on screen up to the state in place; false when the screen holds no view
 * this module built. New rows from `firstRows` on at the end of the table are held back.
 */
export function updateCalendarView(root: HTMLElement, firstRows: number): boolean {
  const body = tableBody(root);
  const shownRows = body ? renderedRows.get(body) : undefined;
  const stats = root.querySelector('main .stats');
  // Rows the page changed behind the view's back would no longer match their markup.
  if (!body || !shownRows || !stats || body.rows.length !== shownRows.length) return false;
  const { stats: statsMarkup, rows } = calendarContent();
  if (stats.outerHTML !== statsMarkup) patchElement(stats, statsMarkup);
  const held = patchChangedRows(body, shownRows, rows, rowsToUndo(body, shownRows, rows), firstRows);
  holdRows(body, held);
  renderedRows.set(body, rows);
  return true;
}
