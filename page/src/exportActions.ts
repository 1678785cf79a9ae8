// "Gem ICS-fil": ask where to save, then write the calendar of that moment.

import { showMessage, showSaveDialog, writeTextFile } from './bridge';
import { writeCalendar } from './icsWriter';

/** The UTC date, year-month-day, of a moment. */
function utcDate(moment: Date): string {
  return moment.toISOString().slice(0, 10);
}

/** Failures of the dialog or the write propagate to the caller; a cancel ends quietly. */
export async function exportCalendar(now: () => Date = () => new Date()): Promise<void> {
  const path = await showSaveDialog({
    defaultPath: `lindvor-${utcDate(now())}.ics`,
    filters: [{ name: 'ICS', extensions: ['ics'] }],
  });
  if (!path) return;
  // Built only now, so changes made while the dialog was open are in the file.
  await writeTextFile(path, writeCalendar(now()));
  showMessage('ICS-filen er gemt.');
}
