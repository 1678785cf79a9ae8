// The export view's two actions: storing the export settings, and writing the calendar file.

import { showMessage, showSaveDialog, writeTextFile } from './bridge';
import { exportDrafts } from './exportDrafts';
import { failureText } from './failures';
import { writeCalendar } from './icsWriter';
import { DEFAULT_CATEGORY, storeRefusalText, updateStateOrThrow } from './store';
import { trimWhiteSpace } from './values';

/** The UTC date, year-month-day, of a moment. */
function utcDate(moment: Date): string {
  return moment.toISOString().slice(0, 10);
}

/** "Gem ICS-fil". A cancel ends quietly; a failed dialog or write is shown, never as saved. */
export async function exportCalendar(now: () => Date = () => new Date()): Promise<void> {
  try {
    const path = await showSaveDialog({
      defaultPath: `lindvor-${utcDate(now())}.ics`,
      filters: [{ name: 'ICS', extensions: ['ics'] }],
    });
    if (!path) return;
    // Built only now, so changes made while the dialog was open are in the file.
    await writeTextFile(path, writeCalendar(now()));
  } catch (failure) {
    showMessage(`Kunne ikke gemme ICS-filen: ${failureText(failure)}`);
    return;
  }
  showMessage('ICS-filen er gemt.');
}

/**
 * "Gem kategori og fritekst": a blank category stores the default; the free text is kept as
 * typed. A refused store is said each time instead of the success, as nothing was saved.
 */
export function saveExportSettings(categoryText: string, freeText: string): void {
  const category = trimWhiteSpace(categoryText || DEFAULT_CATEGORY) || DEFAULT_CATEGORY;
  exportDrafts.category = category;
  exportDrafts.freeText = freeText;
  try {
    updateStateOrThrow({ exportCategory: category, exportFreeText: freeText });
  } catch (failure) {
    showMessage(storeRefusalText(failure));
    return;
  }
  showMessage('Eksportindstillinger er gemt.');
}
