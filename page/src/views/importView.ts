import { askYesNo } from '../bridge';
import type { Control } from '../dom';
import { escapeHtml } from '../html';
import { importFromFile, importFromUrl } from '../importActions';
import { getState, storeUrlWithoutRender, updateState } from '../store';

export function renderImportView(): string {
  return (
    '<section class="card"><h2>Importér lindvor</h2>' +
    '<p>Når du indlæser en ICS-fil igen, ryddes alle tidligere importerede poster og kalenderen importeres forfra. ' +
    'Funktioner autosættes ud fra keywords i funktionerne.</p>' +
    '<label>Kalender-URL</label>' +
    '<div class="row">' +
    `<input type="text" id="url" value="${escapeHtml(getState().url)}" placeholder="https://.../calendar.ics">` +
    '<button id="importUrl">Hent fra URL</button>' +
    '<button id="importFile">Vælg ICS-fil</button>' +
    '</div>' +
    '<button id="clear" class="danger">Ryd alle importerede poster</button>' +
    '</section>'
  );
}

function clearImportedShifts(): void {
  if (askYesNo('Slet alle poster?')) updateState({ events: [] });
}

export const importViewControls: readonly Control[] = [
  { on: 'input', selector: '#url', handle: (input) => storeUrlWithoutRender((input as HTMLInputElement).value) },
  { on: 'click', selector: '#importUrl', handle: () => void importFromUrl() },
  { on: 'click', selector: '#importFile', handle: () => void importFromFile() },
  { on: 'click', selector: '#clear', handle: clearImportedShifts },
];
