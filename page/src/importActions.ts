// The two ways a feed reaches the page: downloaded by the host, or read from a chosen file.

import { invokeHost, readTextFile, showMessage, showOpenDialog } from './bridge';
import { applyImport, holdsCalendar, readCalendarEntries } from './calendarImport';
import { failureText } from './failures';
import { getState, updateStateIfStored } from './store';
import type { RosterEvent } from './types';
import { toText, trimWhiteSpace } from './values';

/**
 * Replaces every imported shift with the feed's, shows the calendar and the count. An
 * import that local storage refuses is thrown and changes nothing: kept only in memory,
 * the shifts would be lost at the next start, and a state too big to store would refuse
 * every later change too.
 */
function importShifts(shifts: RosterEvent[]): void {
  const { events, message } = applyImport(shifts);
  updateStateIfStored({ events, activeTab: 'calendar' });
  showMessage(message);
}

/** Why a text gives no shifts, in the words of the road it came by. */
interface CalendarFailures {
  noCalendar: string;
  noReadableEntry: string;
  cutShort: string;
}

const CUT_SHORT = 'Kalenderen slutter midt i en post og er derfor ikke hel.';

const DOWNLOAD_FAILURES: CalendarFailures = {
  noCalendar: 'Svaret indeholder ingen kalender (BEGIN:VCALENDAR mangler).',
  noReadableEntry: 'Ingen af kalenderens poster kunne læses (UID, DTSTART eller DTEND mangler eller kan ikke læses).',
  cutShort: CUT_SHORT,
};

const FILE_FAILURES: CalendarFailures = {
  noCalendar: 'Filen indeholder ingen kalender (BEGIN:VCALENDAR mangler).',
  noReadableEntry: 'Ingen af filens poster kunne læses (UID, DTSTART eller DTEND mangler eller kan ikke læses).',
  cutShort: CUT_SHORT,
};

/**
 * The text's shifts. A text that is no calendar, a calendar whose entries all fail to
 * read, or one that stops inside an entry fails and leaves the shifts alone: an import
 * would replace them with none, or with the few entries that arrived whole.
 */
function readCalendar(text: string, failures: CalendarFailures): RosterEvent[] {
  if (!holdsCalendar(text)) throw new Error(failures.noCalendar);
  const { shifts, entryCount, endsInsideEntry } = readCalendarEntries(text);
  if (shifts.length === 0 && entryCount > 0) throw new Error(failures.noReadableEntry);
  if (endsInsideEntry) throw new Error(failures.cutShort);
  return shifts;
}

export async function importFromUrl(): Promise<void> {
  // The state keeps the address as typed; only the download uses it trimmed.
  const url = trimWhiteSpace(toText(getState().url));
  if (url === '') {
    showMessage('Indtast en kalender-URL først.');
    return;
  }
  try {
    const text = toText(await invokeHost('fetch_ics', { url }));
    importShifts(readCalendar(text, DOWNLOAD_FAILURES));
  } catch (failure) {
    showMessage(`Kunne ikke hente kalender: ${failureText(failure)}`);
  }
}

/** A cancelled dialog does nothing; a failure of the dialog, the read, the text or the store is shown. */
export async function importFromFile(): Promise<void> {
  try {
    const path = await showOpenDialog({
      multiple: false,
      filters: [{ name: 'ICS', extensions: ['ics', 'txt'] }],
    });
    if (typeof path !== 'string') return;
    importShifts(readCalendar(await readTextFile(path), FILE_FAILURES));
  } catch (failure) {
    showMessage(`Kunne ikke indlæse filen: ${failureText(failure)}`);
  }
}
