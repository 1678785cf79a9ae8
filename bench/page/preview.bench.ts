import { bench, describe } from 'vitest';
import { renderApp } from '../../page/src/shell';
import { renderCalendarView } from '../../page/src/views/calendarView';
import { getState, updateState } from '../../page/src/store';
import { startPage } from '../../page/tests/support';
import { yearOfShifts } from './feed';

startPage({ activeTab: 'calendar', includeFreeDays: true });
updateState({ events: yearOfShifts(getState().functions.map((fn) => fn.id)) });

describe('calendar preview of a year of shifts (goal: under 8 ms per render)', () => {
  bench('renderApp', () => {
    renderApp();
  });

  bench('renderCalendarView markup, without the DOM', () => {
    renderCalendarView();
  });
});
