import ICAL from 'ical.js';
import { bench, describe } from 'vitest';
import { parseCalendar } from '../../page/src/calendarImport';
import { startPage } from '../../page/tests/support';
import { generateFeed } from './feed';

const ENTRIES = 10_000;
const text = generateFeed(ENTRIES);
startPage();
// Each import leaves its shifts to the collector; ten samples left the mean at the
// mercy of where a collection fell.
const SAMPLING = { time: 5_000 };

describe(`import of ${ENTRIES} entries (goal: at least 2x ical.js)`, () => {
  bench('parseCalendar with classification', () => {
    if (parseCalendar(text).length !== ENTRIES) throw new Error('lost entries');
  }, SAMPLING);

  bench('ical.js parse', () => {
    ICAL.parse(text);
  }, SAMPLING);
});
