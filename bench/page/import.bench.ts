import ICAL from 'ical.js';
import { bench, describe } from 'vitest';
import { parseCalendar } from '../../page/src/calendarImport';
import { startPage } from '../../page/tests/support';
import { generateFeed } from './feed';

const ENTRIES = 10_000;
const text = generateFeed(ENTRIES);
startPage();

describe(`import of ${ENTRIES} entries (goal: at least 2x ical.js)`, () => {
  bench('parseCalendar with classification', () => {
    if (parseCalendar(text).length !== ENTRIES) throw new Error('lost entries');
  });

  bench('ical.js parse', () => {
    ICAL.parse(text);
  });
});
