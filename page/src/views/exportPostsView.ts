// The export posts view: every entry the export will write, and the shifts it leaves out.

import { buildExportPosts, exportCategoryOf, omittedShifts, type OmittedShift } from '../exportPosts';
import { escapeHtml } from '../html';
import { tableBodyMarkup, type RowCut } from '../rowReveal';
import { getState } from '../store';
import type { ExportPost, RosterEvent } from '../types';
import { toText } from '../values';
import { timeRangeOf } from './cells';

const INTRO =
  'Oversigt over de kalenderposter, der kommer med i ICS-eksporten. Funktioner markeret “Eksportér ikke” er udeladt; ' +
  'splitfunktioner vises som flere linjer. Global kategori og fritekst sættes på siden Eksport.';
const POST_HEADINGS = ['Dato', 'Tid', 'Eksporttitel', 'Original post', 'Funktion', 'Type', 'Kategori', 'Fritekst', 'Sted', 'Vis som'];
const OMITTED_HEADINGS = ['Dato', 'Tid', 'Original post', 'Funktion', 'Årsag'];
const OMITTED_REASON = 'Funktionen er markeret “Eksportér ikke”';

const cell = (value: unknown): string => `<td>${escapeHtml(value)}</td>`;

function table(headings: readonly string[], rows: string[], cut?: RowCut): string {
  const head = headings.map((heading) => `<th>${escapeHtml(heading)}</th>`).join('');
  return `<table><thead><tr>${head}</tr></thead>${tableBodyMarkup(rows, cut)}</table>`;
}

const dateOf = (shift: RosterEvent): string => toText(shift.dtstart).slice(0, 10);
const nameOrDash = (name: unknown): string => toText(name) || '—';

function typePill(post: ExportPost): string {
  if (post.isFreeDay) return '<span class="pill free">fri</span>';
  if (post.isSplitEvent) return '<span class="pill split">split</span>';
  return '<span class="pill">normal</span>';
}

function postRow(post: ExportPost, hasFreeText: boolean): string {
  return (
    '<tr>' +
    cell(dateOf(post)) +
    cell(timeRangeOf(post)) +
    cell(post.exportSummary) +
    cell(post.summary) +
    cell(nameOrDash(post.parentFunctionName)) +
    `<td>${typePill(post)}</td>` +
    cell(exportCategoryOf(post)) +
    cell(hasFreeText && !post.isFreeDay ? 'Ja' : 'Nej') +
    cell(post.exportLocation) +
    cell(post.exportBusyStatus) +
    '</tr>'
  );
}

function omittedRow({ shift, fn }: OmittedShift): string {
  return (
    '<tr class="muted-row">' +
    cell(dateOf(shift)) +
    cell(timeRangeOf(shift)) +
    cell(shift.summary) +
    cell(nameOrDash(fn.name)) +
    cell(OMITTED_REASON) +
    '</tr>'
  );
}

function omittedSection(omitted: OmittedShift[], cut?: RowCut): string {
  if (omitted.length === 0) return '<p class="muted">Ingen poster er udeladt pga. “Eksportér ikke”.</p>';
  return `<h3>Udeladt fra eksport</h3>${table(OMITTED_HEADINGS, omitted.map(omittedRow), cut)}`;
}

export function renderExportPostsView(cut?: RowCut): string {
  const posts = buildExportPosts();
  const omitted = omittedShifts();
  // A free text of blanks still counts: it is what the user stored.
  const hasFreeText = toText(getState().exportFreeText) !== '';
  const splitCount = posts.filter((post) => post.isSplitEvent).length;
  return (
    '<section class="card"><h2>Eksportposter</h2>' +
    `<p>${escapeHtml(INTRO)}</p>` +
    '<div class="stats">' +
    `<span><b>${posts.length}</b> eksportposter</span>` +
    `<span><b>${splitCount}</b> splitposter</span>` +
    `<span><b>${omitted.length}</b> udeladt pga. ikke-eksport</span>` +
    '</div>' +
    table(POST_HEADINGS, posts.map((post) => postRow(post, hasFreeText)), cut) +
    omittedSection(omitted, cut) +
    '</section>'
  );
}
