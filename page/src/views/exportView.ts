// The export settings view: range, filters, category and free text, and the file button.

import { onId } from '../dom';
import { exportCalendar, saveExportSettings } from '../exportActions';
import { exportDrafts } from '../exportDrafts';
import { buildExportPosts } from '../exportPosts';
import { checkedIf, escapeHtml } from '../html';
import { getState, updateState } from '../store';

const SAVE_NOTE =
  'Teksten gemmes først, når du trykker på knappen. Indtastning opdaterer ikke eksportposterne løbende.';
const COUNT_TAIL =
  ' VEVENT-poster. Splitfunktioner eksporteres som flere VEVENTs. DESCRIPTION består af original importtekst ' +
  'efterfulgt af den gemte globale fritekst. Fridage får titel og kategori “Fri”, vises som “Ikke til stede” og får ingen alarm.';

function rangeRow(): string {
  const { dateFrom, dateTo, updatedOnly, includeFreeDays } = getState();
  return (
    '<div class="row">' +
    `<label>Fra <input type="date" id="dateFrom" value="${escapeHtml(dateFrom)}"></label>` +
    `<label>Til <input type="date" id="dateTo" value="${escapeHtml(dateTo)}"></label>` +
    `<label class="checkbox-label"><input type="checkbox" id="updatedOnly"${checkedIf(updatedOnly)}> Kun nye/ændrede</label>` +
    `<label class="checkbox-label"><input type="checkbox" id="includeFreeDays"${checkedIf(includeFreeDays)}> Inkluder fridage</label>` +
    '</div>'
  );
}

function settingsBox(): string {
  return (
    '<div class="settings-box">' +
    '<label class="block-label">Kategori ' +
    `<input type="text" id="exportCategoryDraft" value="${escapeHtml(exportDrafts.category)}" placeholder="Fra Karvolt"></label>` +
    '<label class="block-label">Fritekst, der tilføjes nederst i alle eksporterede events ' +
    '<textarea id="exportFreeTextDraft" placeholder="Tilføjes under original importtekst i alle events">' +
    // The parser drops one line feed right after the start tag; this one, not the draft's own.
    `\n${escapeHtml(exportDrafts.freeText)}</textarea></label>` +
    '<button id="saveExportSettings">Gem kategori og fritekst</button>' +
    `<p class="muted">${escapeHtml(SAVE_NOTE)}</p>` +
    '</div>'
  );
}

export function renderExportView(): string {
  const count = buildExportPosts().length;
  return (
    '<section class="card"><h2>Eksportér til Outlook/kalender</h2>' +
    rangeRow() +
    settingsBox() +
    `<p>Eksporten indeholder ${count}${escapeHtml(COUNT_TAIL)}</p>` +
    '<button id="saveExport">Gem ICS-fil</button>' +
    '</section>'
  );
}

function fieldValue(root: HTMLElement, id: string): string {
  return root.querySelector<HTMLInputElement | HTMLTextAreaElement>(`#${id}`)?.value ?? '';
}

export function bindExportView(root: HTMLElement): void {
  onId<HTMLInputElement>(root, 'dateFrom', 'change', (input) => updateState({ dateFrom: input.value }));
  onId<HTMLInputElement>(root, 'dateTo', 'change', (input) => updateState({ dateTo: input.value }));
  onId<HTMLInputElement>(root, 'updatedOnly', 'change', (box) => updateState({ updatedOnly: box.checked }));
  onId<HTMLInputElement>(root, 'includeFreeDays', 'change', (box) => updateState({ includeFreeDays: box.checked }));
  onId<HTMLInputElement>(root, 'exportCategoryDraft', 'input', (input) => {
    exportDrafts.category = input.value;
  });
  onId<HTMLTextAreaElement>(root, 'exportFreeTextDraft', 'input', (area) => {
    exportDrafts.freeText = area.value;
  });
  onId(root, 'saveExportSettings', 'click', () => {
    saveExportSettings(fieldValue(root, 'exportCategoryDraft'), fieldValue(root, 'exportFreeTextDraft'));
  });
  onId(root, 'saveExport', 'click', () => {
    exportCalendar().catch((error: unknown) => console.error(error));
  });
}
