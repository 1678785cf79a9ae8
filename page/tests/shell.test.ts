import { afterEach, describe, expect, it, vi } from 'vitest';
import { getState, updateState } from '../src/store';
import { makeFunction, makeShift, makeSplitLine, refuseWrites, startPage } from './support';

afterEach(() => {
  vi.restoreAllMocks();
});

const tabLabels = (root: HTMLElement) =>
  [...root.querySelectorAll('nav button.tab')].map((button) => button.textContent);

describe('renderApp', () => {
  it('renders the header, the five tabs and the import view by default', () => {
    const { root } = startPage();
    expect(root.querySelector('header h1')?.textContent).toBe('Tarvesk Lindvor');
    expect(root.querySelector('header p')?.textContent).toBe('Importér, tilpas og eksportér lindvorer som ICS.');
    expect(tabLabels(root)).toEqual(['Import', 'Kalender', 'Funktioner', 'Eksportposter', 'Eksport']);
    expect(root.querySelector('button.tab.active')?.getAttribute('data-tab')).toBe('import');
    expect(root.querySelector('main h2')?.textContent).toBe('Importér lindvor');
  });

  it.each([
    ['calendar', 'Kalender / eksportpreview'],
    ['functions', 'Funktioner'],
    ['exportposts', 'Eksportposter'],
    ['export', 'Eksportér til Outlook/kalender'],
  ])('shows the %s view when it is the active tab', (activeTab, heading) => {
    const { root } = startPage({ activeTab });
    expect(root.querySelector('main h2')?.textContent).toBe(heading);
    expect(root.querySelectorAll('button.tab.active')).toHaveLength(1);
  });

  it.each(['nowhere', 'toString', 'constructor', '__proto__'])(
    'shows the export settings view and no active tab for the unknown tab key %j',
    (activeTab) => {
      const { root } = startPage({ activeTab });
      expect(root.querySelector('main h2')?.textContent).toBe('Eksportér til Outlook/kalender');
      expect(root.querySelector('button.tab.active')).toBeNull();
    },
  );

  it('stores and re-renders on a tab click, also on the tab already shown', () => {
    const { root, storage } = startPage();
    const setItem = vi.spyOn(storage, 'setItem');
    (root.querySelector('[data-tab="import"]') as HTMLElement).click();
    expect(setItem).toHaveBeenCalledTimes(1);
    (root.querySelector('[data-tab="functions"]') as HTMLElement).click();
    expect(storage.stored().activeTab).toBe('functions');
    expect(root.querySelector('button.tab.active')?.textContent).toBe('Funktioner');
  });

  it('keeps following tab clicks when local storage is full, and says so once', () => {
    const { root, storage } = startPage();
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    refuseWrites(storage);
    (root.querySelector('[data-tab="functions"]') as HTMLElement).click();
    expect(root.querySelector('main h2')?.textContent).toBe('Funktioner');
    (root.querySelector('[data-tab="calendar"]') as HTMLElement).click();
    expect(root.querySelector('button.tab.active')?.textContent).toBe('Kalender');
    expect(alert).toHaveBeenCalledExactlyOnceWith(
      'Kunne ikke gemme i appens lokale lager: The quota has been exceeded. Ændringer går tabt, når appen lukkes.',
    );
  });
});

describe('the page patched in place by a render', () => {
  const HOSTILE_ID = 'a"] [x="<b>\'\\';
  const functions = [
    makeFunction({ id: 'dag', name: 'Dagvagt', splitLines: [makeSplitLine({ title: 'Før' }), makeSplitLine({ title: 'Efter' })] }),
    makeFunction({ id: 'nat', name: 'Nattevagt' }),
    makeFunction({ id: HOSTILE_ID, name: 'Mærkelig' }),
    makeFunction({ id: 'delt', name: 'Delt', splitLines: [makeSplitLine({ title: 'A' }), makeSplitLine({ title: 'B' })] }),
  ];
  const events = [
    makeShift({ uid: 'v1', functionId: 'delt' }),
    makeShift({ uid: 'v2', dtstart: '2024-03-05 07:00:00', dtend: '2024-03-05 15:00:00' }),
  ];
  const state = { functions, events, exportFreeText: 'linje 1\nlinje 2' };
  const element = <E extends HTMLElement = HTMLInputElement>(selector: string) => {
    const found = document.querySelector<E>(`#app ${selector}`);
    if (!found) throw new Error(`no ${selector}`);
    return found;
  };
  const commit = (control: HTMLElement) => control.dispatchEvent(new Event('change', { bubbles: true }));
  const fnField = (id: string, field: string) => `[data-fn="${id.replace(/["\\]/g, '\\$&')}"][data-field="${field}"]`;

  it.each([
    ['the feed address field', 'import', '#url'],
    ['a tab button', 'functions', '[data-tab="functions"]'],
    ['a card field', 'functions', fnField('nat', 'keywords')],
    ['a field of a function whose id holds quotes, brackets and a backslash', 'functions', fnField(HOSTILE_ID, 'name')],
    ['a number field', 'functions', fnField('nat', 'alarmMinutes')],
    ['a split line button', 'functions', '[data-delete-split="dag"][data-index="1"]'],
    ['the second select of a split shift, whose rows share their uid', 'calendar', 'tbody tr:nth-child(2) select'],
    ['the free-text area', 'export', '#exportFreeTextDraft'],
  ])('keeps %s, with the focus, across a render', (_case, activeTab, selector) => {
    startPage({ ...state, activeTab });
    const control = element(selector);
    control.focus();
    updateState({});
    expect(element(selector)).toBe(control);
    expect(document.activeElement).toBe(control);
  });

  it('gives the focus to nothing when its control is gone', () => {
    startPage({ ...state, activeTab: 'functions' });
    const last = element(`[data-delete-fn="delt"]`);
    last.focus();
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    last.click();
    expect(getState().functions.map((fn) => fn.id)).toEqual(['dag', 'nat', HOSTILE_ID]);
    expect(last.isConnected).toBe(false);
    expect(document.activeElement).toBe(document.body);
  });

  it.each([
    ['a text field', 'functions', `[data-split="dag"][data-index="1"][data-field="title"]`, 2, 5, 'backward'],
    ['a text area', 'export', '#exportFreeTextDraft', 8, 8, 'none'],
  ] as const)('keeps the caret and selection of %s across a render', (_case, activeTab, selector, start, end, direction) => {
    startPage({ ...state, activeTab });
    const field = element<HTMLInputElement | HTMLTextAreaElement>(selector);
    field.focus();
    field.setSelectionRange(start, end, direction);
    updateState({});
    expect([field.selectionStart, field.selectionEnd, field.selectionDirection]).toEqual([start, end, direction]);
  });

  it('keeps the focus, caret and selection of a field that hands in its text on Enter', () => {
    startPage({ ...state, activeTab: 'functions' });
    const title = element('[data-split="dag"][data-index="1"][data-field="title"]');
    title.focus();
    title.value = 'Eftermiddag';
    title.setSelectionRange(4, 11);
    commit(title);
    expect(getState().functions[0].splitLines?.[1].title).toBe('Eftermiddag');
    expect(element('[data-split="dag"][data-index="1"][data-field="title"]')).toBe(title);
    expect(document.activeElement).toBe(title);
    expect([title.value, title.selectionStart, title.selectionEnd]).toEqual(['Eftermiddag', 4, 11]);
  });

  it('leaves the field moved to in the page, so a move by Tab or a click into it ends there', () => {
    startPage({ ...state, activeTab: 'functions' });
    const name = element(fnField('nat', 'name'));
    const keywords = element(fnField('nat', 'keywords'));
    name.focus();
    name.value = 'Kursus';
    // Leaving the field hands in its text before the focus arrives where it is going.
    commit(name);
    keywords.focus();
    keywords.setSelectionRange(3, 3);
    expect(getState().functions[1].name).toBe('Kursus');
    expect(keywords.isConnected).toBe(true);
    expect(document.activeElement).toBe(keywords);
    expect([keywords.selectionStart, keywords.selectionEnd]).toEqual([3, 3]);
  });

  // The field hands in its text as the mouse button goes down elsewhere; the click only fires
  // when the button comes up on the same element it went down on.
  it.each([
    ['the alarm box of the function', fnField('nat', 'alarmEnabled'), () => getState().functions[1].alarmEnabled, true],
    ['"Tilføj splitlinje"', '[data-add-split="nat"]', () => getState().functions[1].splitLines?.length, 1],
    ['a tab', '[data-tab="calendar"]', () => getState().activeTab, 'calendar'],
  ])('acts on a click on %s right after typing in a field', (_case, target, outcome, expected) => {
    startPage({ ...state, activeTab: 'functions' });
    const name = element(fnField('nat', 'name'));
    name.focus();
    name.value = 'Nattevagt M3';
    const pressed = element(target);
    commit(name);
    expect(element(target)).toBe(pressed);
    pressed.click();
    expect(getState().functions[1].name).toBe('Nattevagt M3');
    expect(outcome()).toBe(expected);
  });

  it('handles each event once, however many renders went before', () => {
    const { storage } = startPage({ ...state, activeTab: 'functions' });
    for (let render = 0; render < 3; render += 1) updateState({});
    const setItem = vi.spyOn(storage, 'setItem');
    element('[data-add-split="nat"]').click();
    expect(setItem).toHaveBeenCalledTimes(1);
    expect(getState().functions[1].splitLines).toHaveLength(1);
  });

  /** Every control of the page with what it shows: its value, checked state and chosen option. */
  const controlsShown = (root: ParentNode) =>
    [...root.querySelectorAll<HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement>('input, select, textarea')].map(
      (control) => [
        control.type,
        control.value,
        control instanceof HTMLInputElement ? control.checked : undefined,
        control instanceof HTMLSelectElement ? control.selectedIndex : undefined,
      ],
    );

  /** Moves every control away from what its markup says, as no event of the page does. */
  function moveEveryControl(root: ParentNode): void {
    for (const control of root.querySelectorAll<HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement>('input, select, textarea')) {
      if (control instanceof HTMLSelectElement) control.selectedIndex = control.options.length - 1;
      else if (control instanceof HTMLInputElement && control.type === 'checkbox') control.checked = !control.checked;
      else if (control instanceof HTMLInputElement && control.type === 'number') control.value = '99';
      else if (control instanceof HTMLInputElement && control.type === 'time') control.value = '01:01';
      else if (control instanceof HTMLInputElement && control.type === 'date') control.value = '2001-01-01';
      else control.value = 'flyttet';
    }
  }

  it.each([
    ['import', ['text']],
    ['calendar', ['select-one']],
    ['functions', ['checkbox', 'number', 'select-one', 'text', 'time']],
    ['export', ['checkbox', 'date', 'text', 'textarea']],
  ])('gives every control of the %s view the value, checked state and option its markup says', (activeTab, kinds) => {
    const { root } = startPage({ ...state, activeTab, dateFrom: '2024-03-01', includeFreeDays: true });
    const fresh = document.createElement('div');
    fresh.innerHTML = root.innerHTML;
    expect([...new Set(controlsShown(root).map(([type]) => type))].sort()).toEqual(kinds);
    moveEveryControl(root);
    updateState({});
    expect(controlsShown(root)).toEqual(controlsShown(fresh));
  });

  describe('a long table', () => {
    const days = Array.from({ length: 120 }, (_, day) => new Date(Date.UTC(2024, 0, 1 + day)).toISOString().slice(0, 10));
    const shiftsOf = (uidPrefix: string) =>
      days.map((date) => makeShift({ uid: `${uidPrefix}${date}`, dtstart: `${date} 07:00:00`, dtend: `${date} 15:00:00` }));
    const bodyRows = (root: HTMLElement) => [...root.querySelectorAll<HTMLTableRowElement>('main tbody tr')];
    const spacers = (root: HTMLElement) => root.querySelectorAll('main .held-rows').length;

    it('shows the first screens of a view switched to at once, and the other rows after the paints', async () => {
      const { root } = startPage({ activeTab: 'exportposts', functions, events: shiftsOf('v') });
      // The fake window is 800 px high, and no row is lower than 40 px.
      expect([bodyRows(root).length, spacers(root)]).toEqual([20, 1]);
      await vi.waitFor(() => expect(bodyRows(root)).toHaveLength(120));
      expect(spacers(root)).toBe(0);
      expect(bodyRows(root).map((row) => row.cells[0].textContent)).toEqual(days);
    });

    it('lets every held row join at once when a scroll reaches them, as End does', () => {
      const { root, view } = startPage({ activeTab: 'calendar', functions, events: shiftsOf('v') });
      expect(bodyRows(root)).toHaveLength(20);
      view.scrollByUser(400);
      expect([bodyRows(root).length, spacers(root)]).toEqual([120, 0]);
    });

    it('lets the held rows join before a render of the same view, which keeps every row', () => {
      const { root } = startPage({ activeTab: 'exportposts', functions, events: shiftsOf('v') });
      const first = bodyRows(root);
      element('[data-tab="exportposts"]').click();
      const now = bodyRows(root);
      expect(now).toHaveLength(120);
      expect(now.slice(0, 20)).toEqual(first);
      expect(spacers(root)).toBe(0);
    });

    it('holds back the rows past the first screens of shifts that an import brings to the calendar shown', async () => {
      const { root } = startPage({ activeTab: 'calendar', functions, events: shiftsOf('old') });
      await vi.waitFor(() => expect(bodyRows(root)).toHaveLength(120));
      updateState({ events: shiftsOf('new') });
      expect(bodyRows(root).map((row) => row.dataset.key)).toEqual(days.slice(0, 20).map((date) => `0:new${date}`));
      expect(spacers(root)).toBe(1);
      await vi.waitFor(() => expect(bodyRows(root)).toHaveLength(120));
      expect(bodyRows(root).map((row) => row.dataset.key)).toEqual(days.map((date) => `0:new${date}`));
    });
  });

  it('keeps the sideways scroll of the split-line editor and the window after a choice in it', () => {
    const { view } = startPage({ ...state, activeTab: 'functions' });
    view.scrollTo(0, 420);
    element('.split-editor').scrollLeft = 310;
    const busy = element<HTMLSelectElement>('select[data-split="dag"][data-index="1"]');
    busy.focus();
    busy.value = 'OOF';
    commit(busy);
    expect(getState().functions[0].splitLines?.[1].transp).toBe('OOF');
    expect(document.activeElement).toBe(busy);
    expect(element('.split-editor').scrollLeft).toBe(310);
    expect([view.scrollX, view.scrollY]).toEqual([0, 420]);
  });

  it('shows a view switched to from its top, with elements of its own and the focus on its tab', () => {
    const { view } = startPage({ ...state, activeTab: 'functions' });
    view.scrollTo(0, 900);
    const editor = element('.split-editor');
    editor.scrollLeft = 310;
    const tab = element('[data-tab="calendar"]');
    tab.focus();
    tab.click();
    expect([view.scrollX, view.scrollY]).toEqual([0, 0]);
    expect(document.activeElement).toBe(tab);
    expect(editor.isConnected).toBe(false);
    view.scrollTo(0, 300);
    tab.click();
    expect(view.scrollY).toBe(300);
  });

  it('keeps the focus on the function choice of a split row that the preview patches in place', () => {
    startPage({ ...state, activeTab: 'calendar' });
    const rows = [...document.querySelectorAll('main tbody tr')];
    // The second of the two rows of v1, whose split function makes two.
    const select = document.querySelectorAll<HTMLSelectElement>('select[data-event-fn]')[1];
    select.focus();
    // Another split function: the shift keeps two rows.
    select.value = 'dag';
    commit(select);
    const now = [...document.querySelectorAll<HTMLSelectElement>('select[data-event-fn]')];
    expect(now.map((shown) => [shown.dataset.eventFn, shown.value, rows.includes(shown.closest('tr') as Element)])).toEqual([
      ['v1', 'dag', true],
      ['v1', 'dag', true],
      ['v2', '', true],
    ]);
    expect(now[1]).toBe(select);
    expect(document.activeElement).toBe(select);
  });
});
