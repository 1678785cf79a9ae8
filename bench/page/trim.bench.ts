import { bench, describe } from 'vitest';
import { parseCalendar } from '../../page/src/calendarImport';
import { writeCalendar } from '../../page/src/icsWriter';
import { updateState } from '../../page/src/store';
import { trimWhiteSpace } from '../../page/src/values';
import { startPage } from '../../page/tests/support';

// A feed value with one long inner run of blanks: the time must grow with the run, not its square.
const valueWith = (blanks: number): string => ` Dagvagt${' '.repeat(blanks)}07:00 - 15:00 `;

const feedWith = (blanks: number): string =>
  [
    'BEGIN:VCALENDAR',
    'BEGIN:VEVENT',
    'UID:lang',
    'DTSTART:20240304T070000',
    'DTEND:20240304T150000',
    `SUMMARY:${valueWith(blanks)}`,
    `DESCRIPTION:${valueWith(blanks)}`,
    'END:VEVENT',
    'END:VCALENDAR',
  ].join('\r\n');

startPage();

for (const blanks of [40_000, 160_000]) {
  describe(`a value with ${blanks} inner blanks (goal: 4x the blanks take about 4x the time)`, () => {
    const value = valueWith(blanks);
    const feed = feedWith(blanks);
    bench('trimWhiteSpace', () => {
      if (trimWhiteSpace(value).length !== value.length - 2) throw new Error('trimmed inside');
    });
    bench('import', () => {
      if (parseCalendar(feed).length !== 1) throw new Error('lost the entry');
    });
    bench('import and export', () => {
      updateState({ events: parseCalendar(feed) });
      writeCalendar(new Date(0));
    });
  });
}
