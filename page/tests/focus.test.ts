import { afterEach, describe, expect, it, vi } from 'vitest';
import { importFunctionList } from '../src/functionListImport';
import { importFromUrl } from '../src/importActions';
import { getState, updateState } from '../src/store';
import type { RosterState } from '../src/types';
import { fakeBridge, makeFunction, makeShift, makeSplitLine, settle, startPage } from './support';

afterEach(() => {
  vi.restoreAllMocks();
  delete window.__lindvorBridge;
});

const element = <E extends HTMLElement = HTMLInputElement>(selector: string): E => {
  const found = document.querySelector<E>(`#app ${selector}`);
  if (!found) throw new Error(`no ${selector}`);
  return found;
};
const focused = () => document.activeElement as HTMLElement;
const choose = (select: HTMLSelectElement, value: string) => {
  select.value = value;
  select.dispatchEvent(new Event('change', { bubbles: true }));
};
/** Typing moves a field's text away from what was handed in, without a change event. */
const type = (field: HTMLInputElement, text: string) => {
  field.focus();
  field.value += text;
  field.setSelectionRange(field.value.length, field.value.length);
  field.dispatchEvent(new Event('input', { bubbles: true }));
};
const fnField = (id: string, field: string) => `input[data-fn="${id}"][data-field="${field}"]`;

describe('the focus stays with its shift in the calendar', () => {
  const functions = [
    makeFunction({ id: 'dag', name: 'Dagvagt' }),
    makeFunction({
      id: 'delt',
      name: 'Delt',
      splitLines: [makeSplitLine({ title: 'Middag', time_from: '12:00', time_to: '13:00' }), makeSplitLine({ title: 'Eftermiddag', time_from: '14:00', time_to: '15:00' })],
    }),
    makeFunction({ id: 'skjult', name: 'Skjult', exportEvent: false }),
    makeFunction({ id: 'sen', name: 'Sen', splitLines: [makeSplitLine({ title: 'Sent', time_from: '21:00', time_to: '22:00' })] }),
  ];
  const events = [
    makeShift({ uid: 'S', summary: 'S', dtstart: '2024-03-04 07:00:00', dtend: '2024-03-04 15:00:00', timeFrom: '07:00:00', timeTo: '15:00:00' }),
    makeShift({ uid: 'T', summary: 'T', dtstart: '2024-03-04 10:00:00', dtend: '2024-03-04 18:00:00', timeFrom: '10:00:00', timeTo: '18:00:00' }),
    ...['05', '06', '07'].map((day) => makeShift({ uid: `U${day}`, summary: 'U', dtstart: `2024-03-${day} 07:00:00`, dtend: `2024-03-${day} 15:00:00` })),
  ];
  const showCalendar = (state: Partial<RosterState> = {}) => startPage({ activeTab: 'calendar', functions, events, ...state });
  const rowsShown = () =>
    [...document.querySelectorAll<HTMLTableRowElement>('main tbody tr')].map((row) => `${row.cells[3].textContent} ${row.cells[1].textContent}`);

  it('keeps the focus on the first row of a shift split and moved past another, on the same elements', () => {
    showCalendar();
    const select = element<HTMLSelectElement>('select[data-event-fn="S"]');
    const rowOfT = element<HTMLSelectElement>('select[data-event-fn="T"]').closest('tr');
    select.focus();
    choose(select, 'delt');
    expect(rowsShown().slice(0, 3)).toEqual(['T 10:00-18:00', 'S 12:00-13:00', 'S 14:00-15:00']);
    expect(focused()).toBe(select);
    expect(document.querySelectorAll('select[data-event-fn="S"]')[0]).toBe(select);
    expect(element<HTMLSelectElement>('select[data-event-fn="T"]').closest('tr')).toBe(rowOfT);
  });

  it('brings the focus along with a row that moves down past many others', () => {
    showCalendar();
    const select = element<HTMLSelectElement>('select[data-event-fn="S"]');
    select.focus();
    choose(select, 'sen');
    expect(rowsShown()[1]).toBe('S 21:00-22:00');
    expect(focused()).toBe(select);
    expect(select.value).toBe('sen');
  });

  it('gives the focus to the first row of a split shift when its focused row goes', () => {
    showCalendar({ events: events.map((shift) => (shift.uid === 'S' ? { ...shift, functionId: 'delt' } : shift)) });
    const secondRow = document.querySelectorAll<HTMLSelectElement>('select[data-event-fn="S"]')[1];
    secondRow.focus();
    choose(secondRow, 'dag');
    expect(document.querySelectorAll('select[data-event-fn="S"]')).toHaveLength(1);
    expect(focused()).toBe(element('select[data-event-fn="S"]'));
  });

  it('gives the focus to nothing when the shift leaves the preview', () => {
    showCalendar();
    const select = element<HTMLSelectElement>('select[data-event-fn="T"]');
    select.focus();
    choose(select, 'skjult');
    expect(document.querySelector('select[data-event-fn="T"]')).toBeNull();
    expect(focused()).toBe(document.body);
  });

  it('keeps the focus with its shift through a render that another action causes', () => {
    showCalendar();
    const select = element<HTMLSelectElement>('select[data-event-fn="U06"]');
    select.focus();
    // A shift added before it and one removed after it.
    updateState({ events: [makeShift({ uid: 'A', dtstart: '2024-03-01 07:00:00' }), ...events.filter((shift) => shift.uid !== 'U07')] });
    expect(focused()).toBe(select);
    expect(rowsShown()).toHaveLength(5);
  });

  it('undoes every choice on a day-off row, each time on a fresh choice that has the focus', () => {
    showCalendar({ includeFreeDays: true, dateFrom: '2024-03-03', dateTo: '2024-03-03' });
    for (const value of ['dag', 'dag', 'delt']) {
      const select = element<HTMLSelectElement>('select[data-event-fn="fri-2024-03-03"]');
      select.focus();
      choose(select, value);
      const now = element<HTMLSelectElement>('select[data-event-fn="fri-2024-03-03"]');
      expect(now).not.toBe(select);
      expect([now.value, now.selectedIndex]).toEqual(['', 0]);
      expect(focused()).toBe(now);
    }
    expect(getState().events).toEqual(events);
  });
});

describe('the focus stays with its function', () => {
  const functions = ['Aftenvagt', 'Dagvagt', 'Nattevagt'].map((name) => makeFunction({ id: name.toLowerCase(), name }));

  it('gives the focus to nothing when a function that is not last is deleted', () => {
    startPage({ activeTab: 'functions', functions });
    const cards = [...document.querySelectorAll('.fn')];
    const remove = element('[data-delete-fn="dagvagt"]');
    remove.focus();
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    remove.click();
    expect(getState().functions.map((fn) => fn.id)).toEqual(['aftenvagt', 'nattevagt']);
    expect(focused()).toBe(document.body);
    expect([...document.querySelectorAll('.fn')]).toEqual([cards[0], cards[2]]);
  });

  it('gives the focus to nothing when a split line is deleted, not to the line that moves up', () => {
    const lines = ['Første', 'Anden', 'Tredje'].map((title) => makeSplitLine({ title }));
    startPage({ activeTab: 'functions', functions: [makeFunction({ id: 'delt', splitLines: lines })] });
    const remove = element('[data-delete-split="delt"][data-index="1"]');
    remove.focus();
    remove.click();
    expect(getState().functions[0].splitLines.map((line) => line.title)).toEqual(['Første', 'Tredje']);
    expect(focused()).toBe(document.body);
  });

  it('keeps the field typed into, its text and caret, when a function list lands and re-sorts the cards', async () => {
    startPage({ activeTab: 'functions', functions: [makeFunction({ id: 'nat', name: 'Nattevagt' }), makeFunction({ id: 'dag', name: 'Dagvagt' })] });
    const name = element(fnField('nat', 'name'));
    type(name, ' M3');
    name.setSelectionRange(3, 5);
    vi.spyOn(window, 'alert').mockImplementation(() => {});
    const list = { tables: { tarvesk_lv_functions: { rows: [{ id: 7, name: 'Aftenvagt' }] } } };
    fakeBridge((command) => {
      if (command === 'plugin:dialog|open') return '/home/u/tallora.json';
      return Array.from(new TextEncoder().encode(JSON.stringify(list)));
    });
    await importFunctionList();
    await settle();
    expect([...document.querySelectorAll<HTMLInputElement>('.fn > input[data-field="name"]')].map((field) => field.value)).toEqual([
      'Aftenvagt',
      'Dagvagt',
      'Nattevagt M3',
    ]);
    expect(focused()).toBe(name);
    expect([name.value, name.selectionStart, name.selectionEnd]).toEqual(['Nattevagt M3', 3, 5]);
    expect(getState().functions.find((fn) => fn.id === 'nat')?.name).toBe('Nattevagt');
  });
});

describe('text typed and not yet handed in', () => {
  const functions = [makeFunction({ id: 'aften', name: 'Aftenvagt', keywords: 'aften' })];

  it('stays in the focused field through a render that another action causes, and is handed in later', () => {
    startPage({ activeTab: 'functions', functions });
    const keywords = element(fnField('aften', 'keywords'));
    type(keywords, ', aftenvagt');
    updateState({ events: [makeShift()] });
    expect(element(fnField('aften', 'keywords'))).toBe(keywords);
    expect([keywords.value, keywords.selectionStart]).toEqual(['aften, aftenvagt', 16]);
    expect(focused()).toBe(keywords);
    keywords.dispatchEvent(new Event('change', { bubbles: true }));
    expect(getState().functions[0].keywords).toBe('aften, aftenvagt');
  });

  it('gives way to the stored value in a field without typed text', () => {
    startPage({ activeTab: 'functions', functions });
    const name = element(fnField('aften', 'name'));
    name.focus();
    updateState({ functions: [{ ...functions[0], name: 'Aftenvagt M3' }] });
    expect(name.value).toBe('Aftenvagt M3');
  });

  it('is nothing in a focused field that was not typed into, though the field cannot show a line break of its value', async () => {
    startPage({ activeTab: 'functions', functions: [{ ...functions[0], name: 'Aften\nvagt' }], url: 'https://vagter.example/feed.ics' });
    element(fnField('aften', 'name')).focus();
    vi.spyOn(window, 'alert').mockImplementation(() => {});
    fakeBridge(() => 'BEGIN:VCALENDAR\r\nEND:VCALENDAR');
    await importFromUrl();
    expect(getState().activeTab).toBe('calendar');
    expect(getState().functions[0].name).toBe('Aften\nvagt');
  });

  it('is handed in, as a Tab would, before an import that lands takes its view away', async () => {
    startPage({ activeTab: 'functions', functions, url: 'https://vagter.example/feed.ics' });
    const keywords = element(fnField('aften', 'keywords'));
    type(keywords, ', aftenvagt');
    vi.spyOn(window, 'alert').mockImplementation(() => {});
    fakeBridge(() => 'BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240304T150000\r\nDTEND:20240304T230000\r\nEND:VEVENT\r\nEND:VCALENDAR');
    await importFromUrl();
    expect(getState().activeTab).toBe('calendar');
    expect(getState().functions[0].keywords).toBe('aften, aftenvagt');
    expect(getState().events.map((shift) => shift.uid)).toEqual(['a']);
    expect(document.querySelector('main h2')?.textContent).toBe('Kalender / eksportpreview');
    expect(keywords.isConnected).toBe(false);
  });
});
