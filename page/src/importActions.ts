// The two ways a feed reaches the page: downloaded by the host, or read from a chosen file.

import { invokeHost, readTextFile, showMessage, showOpenDialog } from './bridge';
import { applyImport, parseCalendar } from './calendarImport';
import { failureText } from './failures';
import { getState, updateState } from './store';
import { toText, trimWhiteSpace } from './values';

/** Replaces every imported shift with the feed's, shows the calendar and the count. */
function importCalendarText(text: string): void {
  const { events, message } = applyImport(parseCalendar(text));
  updateState({ events, activeTab: 'calendar' });
  showMessage(message);
}

export async function importFromUrl(): Promise<void> {
  // The state keeps the address as typed; only the download uses it trimmed.
  const url = trimWhiteSpace(toText(getState().url));
  if (url === '') {
    showMessage('Indtast en kalender-URL først.');
    return;
  }
  try {
    importCalendarText(toText(await invokeHost('fetch_ics', { url })));
  } catch (failure) {
    showMessage(`Kunne ikke hente kalender: ${failureText(failure)}`);
  }
}

/** A cancelled dialog does nothing; other failures are left to the console. */
export async function importFromFile(): Promise<void> {
  const path = await showOpenDialog({
    multiple: false,
    filters: [{ name: 'ICS', extensions: ['ics', 'txt'] }],
  });
  if (typeof path !== 'string') return;
  importCalendarText(await readTextFile(path));
}
