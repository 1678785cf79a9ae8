// The export settings view: range, filters, category and free text, and the file button.

import type { Control } from '../dom';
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

/** The text of a field of the settings box that holds `button`. */
function settingsField(button: HTMLElement, id: string): string {
  return button.closest('.settings-box')?.querySelector<HTMLInputElement | HTMLTextAreaElement>(`#${id}`)?.value ?? '';
}

const valueOf = (control: HTMLElement) => (control as HTMLInputElement | HTMLTextAreaElement).value;
const checkedOf = (box: HTMLElement) => (box as HTMLInputElement).checked;

export const exportViewControls: readonly Control[] = [
  { on: 'change', selector: '#dateFrom', handle: (input) => updateState({ dateFrom: valueOf(input) }) },
  { on: 'change', selector: '#dateTo', handle: (input) => updateState({ dateTo: valueOf(input) }) },
  { on: 'change', selector: '#updatedOnly', handle: (box) => updateState({ updatedOnly: checkedOf(box) }) },
  { on: 'change', selector: '#includeFreeDays', handle: (box) => updateState({ includeFreeDays: checkedOf(box) }) },
  {
    on: 'input',
    selector: '#exportCategoryDraft',
    handle: (input) => {
      exportDrafts.category = valueOf(input);
    },
  },
  {
    on: 'input',
    selector: '#exportFreeTextDraft',
    handle: (area) => {
      exportDrafts.freeText = valueOf(area);
    },
  },
  {
    on: 'click',
    selector: '#saveExportSettings',
    handle: (button) =>
      saveExportSettings(settingsField(button, 'exportCategoryDraft'), settingsField(button, 'exportFreeTextDraft')),
  },
  { on: 'click', selector: '#saveExport', handle: () => exportCalendar().catch((error: unknown) => console.error(error)) },
];
