import { afterEach, describe, expect, it, vi } from 'vitest';
import { getState, updateState } from '../src/store';
import { renderCalendarView } from '../src/views/calendarView';
import type { RosterEvent, RosterState, SplitLine } from '../src/types';
import { makeFunction, makeShift, makeSplitLine, startPage } from './support';

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllEnvs();
});

function showPreview(state: Partial<RosterState>) {
  const page = startPage({ activeTab: 'calendar', ...state });
  return { ...page, main: page.root.querySelector('main') as HTMLElement };
}

const stats = (main: HTMLElement) => [...main.querySelectorAll('.stats b')].map((b) => b.textContent);
const statsText = (main: HTMLElement) => main.querySelector('div.stats')?.textContent;
const rows = (main: HTMLElement) =>
  [...main.querySelectorAll('tbody tr')].map((row) =>
    [...row.children].map((cell) => {
      const select = cell.querySelector('select');
      return select ? (select.selectedOptions[0]?.textContent ?? '') : cell.textContent;
    }),
  );

function choose(main: HTMLElement, rowIndex: number, value: string): void {
  const select = main.querySelectorAll('select[data-event-fn]')[rowIndex] as HTMLSelectElement;
  select.value = value;
  // As in the browser, a change bubbles.
  select.dispatchEvent(new Event('change', { bubbles: true }));
}

const splitLine = (fields: Partial<SplitLine>): SplitLine =>
  makeSplitLine({ title: 'Del', time_from: '07:00', time_to: '11:00', ...fields });

describe('calendar preview', () => {
  it('shows the heading, the note, the stats and an empty table when there is nothing to export', () => {
    const { main } = showPreview({});
    expect(main.querySelector('section.card > h2')?.textContent).toBe('Kalender / eksportpreview');
    expect(main.querySelector('section.card > p')?.textContent).toBe(
      'Viser de poster, der faktisk eksporteres, inkl. splitlinjer og uden funktioner markeret \u201CEksportér ikke\u201D.',
    );
    expect(stats(main)).toEqual(['0', '0', '0.00', '3']);
    expect(statsText(main)).toBe('0 importerede poster0 eksportposter0.00 timer3 funktioner');
    expect([...main.querySelectorAll('thead th')].map((th) => th.textContent)).toEqual([
      'Dato', 'Tid', 'Eksporttitel', 'Original', 'Funktion', 'Vis som',
    ]);
    expect(main.querySelector('tbody')?.children).toHaveLength(0);
  });

  it('lists seven day-off posts for a seven-day range and counts 56.00 hours', () => {
    const { main } = showPreview({ includeFreeDays: true, dateFrom: '2024-03-01', dateTo: '2024-03-07' });
    expect(rows(main)).toEqual(
      ['01', '02', '03', '04', '05', '06', '07'].map((day) => [`2024-03-${day}`, '08:00-16:00', 'Fri', 'Fri', '—', 'OOF']),
    );
    expect(stats(main)).toEqual(['0', '7', '56.00', '3']);
  });

  it('lists the export posts with their function choice and busy status', () => {
    const functions = [
      makeFunction({ id: 'dag', name: 'Dagvagt' }),
      makeFunction({ id: 'nat', name: 'Nattevagt', busyStatus: 'OOF' }),
    ];
    const { main } = showPreview({
      functions,
      events: [
        makeShift({ uid: 'n', summary: 'Nat', functionId: 'nat', dtstart: '2024-03-05 22:00:00', dtend: '2024-03-06 06:00:00', timeFrom: '22:00:00', timeTo: '06:00:00' }),
        makeShift({ uid: 'x', summary: 'Kursus', functionId: 'gone' }),
      ],
    });
    expect(rows(main)).toEqual([
      ['2024-03-04', '07:00-15:00', 'Kursus', 'Kursus', '—', 'OPAQUE'],
      ['2024-03-05', '22:00-06:00', 'Nattevagt', 'Nat', 'Nattevagt', 'OOF'],
    ]);
    const select = main.querySelectorAll('select')[1] as HTMLSelectElement;
    expect(select.getAttribute('data-event-fn')).toBe('n');
    expect([...select.options].map((option) => [option.value, option.textContent])).toEqual([
      ['', '—'],
      ['dag', 'Dagvagt'],
      ['nat', 'Nattevagt'],
    ]);
    expect((main.querySelectorAll('select')[0] as HTMLSelectElement).querySelector('option[selected]')).toBeNull();
    expect(stats(main)).toEqual(['2', '2', '16.00', '2']);
  });

  it('shows one row with a split pill per split line and the shift\'s own title', () => {
    const fn = makeFunction({
      id: 'dag',
      splitLines: [splitLine({ title: 'Formiddag' }), splitLine({ title: 'Eftermiddag', time_from: '11:00', time_to: '15:00' })],
    });
    const { main } = showPreview({ functions: [fn], events: [makeShift({ summary: 'Dagvagt', functionId: 'dag' })] });
    expect(rows(main)).toEqual([
      ['2024-03-04', '07:00-11:00', 'Formiddag split', 'Dagvagt', 'Dagvagt', 'OPAQUE'],
      ['2024-03-04', '11:00-15:00', 'Eftermiddag split', 'Dagvagt', 'Dagvagt', 'OPAQUE'],
    ]);
    expect([...main.querySelectorAll('td span')].map((span) => span.className)).toEqual(['pill split', 'pill split']);
  });

  it('renders a stored shift without times instead of failing', () => {
    const shift = makeShift();
    delete shift.timeFrom;
    delete shift.timeTo;
    const { main } = showPreview({ events: [shift] });
    expect(rows(main)[0].slice(0, 2)).toEqual(['2024-03-04', '-']);
  });
});

describe('hour sum', () => {
  const night = (day: string, next: string): RosterEvent =>
    makeShift({ uid: day, dtstart: `${day} 23:00:00`, dtend: `${next} 07:00:00`, timeFrom: '23:00:00', timeTo: '07:00:00' });

  it.each([
    ['a night into summer time', night('2024-03-30', '2024-03-31'), '7.00'],
    ['a night into winter time', night('2024-10-26', '2024-10-27'), '9.00'],
    ['an ordinary night', night('2024-03-04', '2024-03-05'), '8.00'],
    ['twenty minutes', makeShift({ dtend: '2024-03-04 07:20:00' }), '0.33'],
    ['a reversed shift', makeShift({ dtend: '2024-03-04 06:00:00' }), '0.00'],
    ['an unreadable end', makeShift({ dtend: 'soon' }), '0.00'],
  ])('counts elapsed time for %s', (_case, shift, hours) => {
    vi.stubEnv('TZ', 'Europe/Copenhagen');
    const { main } = showPreview({ events: [shift] });
    expect(stats(main)[2]).toBe(hours);
  });
});

describe('function choice', () => {
  const functions = [
    makeFunction({ id: 'dag', name: 'Dagvagt', location: 'Afsnit 4' }),
    makeFunction({ id: 'kursus', name: 'Kursus', location: '' }),
    makeFunction({ id: 'skjult', name: 'Skjult', exportEvent: false }),
  ];

  it.each([
    ['a function with a location', 'dag', 'dag', 'Afsnit 4'],
    ['a function without one', 'kursus', 'kursus', ''],
    ['the empty choice', '', undefined, ''],
  ])('classifies every shift of the uid with %s', (_case, value, functionId, location) => {
    const { main, storage } = showPreview({
      functions,
      events: [makeShift({ uid: 'a', location: 'Feedsted' }), makeShift({ uid: 'a', dtstart: '2024-03-05 07:00:00', functionId: 'dag' })],
    });
    choose(main, 1, value);
    const stored = storage.stored().events as RosterEvent[];
    expect(stored.map((shift) => [shift.functionId, shift.location])).toEqual([
      [functionId, location],
      [functionId, location],
    ]);
    const shown = rows(document.querySelector('main') as HTMLElement).map((row) => row[4]);
    expect(shown).toEqual(Array(2).fill(value === '' ? '—' : functions.find((fn) => fn.id === value)?.name));
  });

  it('drops the shift from the preview when its new function is not exported', () => {
    const { main } = showPreview({ functions, events: [makeShift({ uid: 'a' }), makeShift({ uid: 'b', dtstart: '2024-03-05 07:00:00' })] });
    choose(main, 0, 'skjult');
    expect(rows(document.querySelector('main') as HTMLElement).map((row) => row[0])).toEqual(['2024-03-05']);
  });

  it('changes no shift from a day-off row but stores and re-renders', () => {
    const events = [makeShift({ uid: 'a', dtstart: '2024-03-01 07:00:00' }), makeShift({ uid: 'b', dtstart: '2024-03-03 07:00:00' })];
    const { main, storage } = showPreview({ functions, events, includeFreeDays: true });
    expect(rows(main).map((row) => row[2])).toEqual(['Dagvagt', 'Fri', 'Dagvagt']);
    const setItem = vi.spyOn(storage, 'setItem');
    choose(main, 1, 'dag');
    expect(setItem).toHaveBeenCalledTimes(1);
    expect(getState().events).toEqual(events);
    expect(rows(document.querySelector('main') as HTMLElement)[1][4]).toBe('—');
  });
});

describe('changes while the preview is shown', () => {
  const functions = [
    makeFunction({ id: 'dag', name: 'Dagvagt', keywords: 'dagvagt' }),
    makeFunction({ id: 'nat', name: 'Nattevagt', keywords: 'nat', busyStatus: 'OOF' }),
    makeFunction({ id: 'skjult', name: 'Skjult', exportEvent: false }),
    makeFunction({ id: 'delt', name: 'Delt', splitLines: [splitLine({ title: 'Før' }), splitLine({ title: 'Efter', time_from: '11:00', time_to: '15:00' })] }),
  ];
  const day = (n: number) => `2024-03-${String(n).padStart(2, '0')}`;
  const events = [1, 2, 3, 5, 6].map((n) =>
    makeShift({ uid: `v${n}`, functionId: 'dag', dtstart: `${day(n)} 07:00:00`, dtend: `${day(n)} 15:00:00` }),
  );
  events.push(makeShift({ uid: 'v3', functionId: 'dag', dtstart: `${day(8)} 07:00:00`, dtend: `${day(8)} 15:00:00` }));

  /** What a full render of the current state puts in main. */
  function fullRender(): HTMLElement {
    const main = document.createElement('main');
    main.innerHTML = renderCalendarView();
    return main;
  }

  /**
   * The markup of what `main` shows, but for which options are marked selected: patching
   * marks the option a select shows, where the markup may mark none. The choices shown
   * are compared on their own.
   */
  const shownMarkup = (main: HTMLElement) => main.innerHTML.replaceAll(' selected=""', '');

  /** The choice each select shows, which the markup alone does not tell once a user has chosen. */
  const choicesShown = (main: ParentNode) => [...main.querySelectorAll('select')].map((select) => select.selectedIndex);

  const selectOf = (main: HTMLElement, uid: string) => main.querySelector(`select[data-event-fn="${uid}"]`) as HTMLSelectElement;
  const choose = (main: HTMLElement, uid: string, value: string) => () => {
    const select = selectOf(main, uid);
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  };

  it.each([
    ['a function chosen for one shift', (main: HTMLElement) => choose(main, 'v2', 'nat')],
    ['a function chosen for a uid with two shifts', (main: HTMLElement) => choose(main, 'v3', 'nat')],
    ['a function that is not exported', (main: HTMLElement) => choose(main, 'v5', 'skjult')],
    ['a function with split lines', (main: HTMLElement) => choose(main, 'v1', 'delt')],
    ['the empty choice', (main: HTMLElement) => choose(main, 'v6', '')],
    ['a choice on a day-off row', (main: HTMLElement) => choose(main, 'fri-2024-03-04', 'nat')],
    ['renamed functions', () => () => updateState({ functions: functions.map((fn) => ({ ...fn, name: `${fn.name} ny` })) })],
    ['day-off posts switched off', () => () => updateState({ includeFreeDays: false })],
    ['a narrower range', () => () => updateState({ dateFrom: day(3), dateTo: day(6) })],
    ['every shift removed', () => () => updateState({ events: [] })],
  ])('shows what a full render shows after %s', (_case, action) => {
    const { main } = showPreview({ functions, events, includeFreeDays: true });
    action(main)();
    const expected = fullRender();
    expect(shownMarkup(main)).toBe(shownMarkup(expected));
    expect(choicesShown(main)).toEqual(choicesShown(expected));
  });

  it('patches only the row of the changed shift, keeping every element and the focus on its select', () => {
    const { main } = showPreview({ functions, events });
    const before = [...main.querySelectorAll('tbody tr')];
    const select = selectOf(main, 'v2');
    select.focus();
    const touched = new Set<Element>();
    new MutationObserver((records) => {
      for (const { target } of records) {
        const row = (target instanceof Element ? target : target.parentElement)?.closest('tbody tr');
        if (row) touched.add(row);
      }
    }).observe(main, { subtree: true, childList: true, attributes: true, characterData: true });
    choose(main, 'v2', 'nat')();
    const after = [...main.querySelectorAll<HTMLTableRowElement>('tbody tr')];
    expect(after.filter((row, index) => row !== before[index])).toEqual([]);
    expect(after[1].cells[2].textContent).toBe('Nattevagt');
    expect(selectOf(main, 'v2')).toBe(select);
    expect(document.activeElement).toBe(select);
    // Observers are told after the task; a microtask later is enough.
    return Promise.resolve().then(() => expect([...touched]).toEqual([after[1]]));
  });

  it('renders whole again when its rows were changed behind its back', () => {
    const { main } = showPreview({ functions, events });
    main.querySelector('tbody tr')?.remove();
    updateState({ includeFreeDays: true });
    expect(shownMarkup(document.querySelector('main') as HTMLElement)).toBe(shownMarkup(fullRender()));
  });
});
