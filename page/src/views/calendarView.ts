import { manualChoice, setShiftFunction } from '../classify';
import { localInstant } from '../dates';
import { onEach } from '../dom';
import { buildExportPosts, functionOfShift } from '../exportPosts';
import { escapeHtml } from '../html';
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

export function renderStats(): string {
  return statsLine(buildExportPosts());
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

function postRow(post: ExportPost, options: readonly FunctionOption[]): string {
  const time = timeRangeOf(post);
  const pill = post.isSplitEvent ? ' <span class="pill split">split</span>' : '';
  return (
    '<tr>' +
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

export function renderCalendarView(): string {
  const posts = buildExportPosts();
  const options = functionOptions(getState().functions);
  return (
    '<section class="card"><h2>Kalender / eksportpreview</h2>' +
    '<p>Viser de poster, der faktisk eksporteres, inkl. splitlinjer og uden funktioner markeret “Eksportér ikke”.</p>' +
    statsLine(posts) +
    `<table><thead><tr>${HEADINGS.map((heading) => `<th>${heading}</th>`).join('')}</tr></thead>` +
    `<tbody>${posts.map((post) => postRow(post, options)).join('')}</tbody></table>` +
    '</section>'
  );
}

export function bindCalendarView(root: HTMLElement): void {
  onEach<HTMLSelectElement>(root, 'select[data-event-fn]', 'change', (select) => {
    setShiftFunction(select.dataset.eventFn ?? '', manualChoice(getState().functions, select.value));
  });
}
