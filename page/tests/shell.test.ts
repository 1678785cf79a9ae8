import { afterEach, describe, expect, it, vi } from 'vitest';
import { getState } from '../src/store';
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

describe('the user\'s place across a render', () => {
  const functions = [
    makeFunction({ id: 'dag', name: 'Dagvagt', splitLines: [makeSplitLine({ title: 'Før' }), makeSplitLine({ title: 'Efter' })] }),
    makeFunction({ id: 'nat', name: 'Nattevagt' }),
  ];
  const field = (selector: string) => document.querySelector(`main ${selector}`) as HTMLInputElement;
  const commit = (control: HTMLInputElement | HTMLSelectElement) =>
    control.dispatchEvent(new Event('change', { bubbles: true }));

  it.each([
    ['the field has already lost the focus when it hands in its text', true],
    ['the field still has the focus when it hands in its text', false],
  ])('puts the focus in the field moved to when a name is handed in by leaving it (%s)', (_case, blurredFirst) => {
    startPage({ activeTab: 'functions', functions });
    const name = field('[data-fn="nat"][data-field="name"]');
    const keywords = field('[data-fn="nat"][data-field="keywords"]');
    name.focus();
    name.value = 'Kursus';
    if (blurredFirst) name.blur();
    commit(name);
    // The move to the keywords field ends on the field left, which the render took out of the page.
    name.dispatchEvent(new FocusEvent('focusout', { bubbles: true, relatedTarget: keywords }));
    expect(getState().functions[1].name).toBe('Kursus');
    expect(document.activeElement).toBe(field('[data-fn="nat"][data-field="keywords"]'));
    expect(document.activeElement).not.toBe(keywords);
  });

  it('keeps the focus, caret and selection of a field that hands in its text on Enter', () => {
    startPage({ activeTab: 'functions', functions });
    const title = field('[data-split="dag"][data-index="1"][data-field="title"]');
    title.focus();
    title.value = 'Eftermiddag';
    title.setSelectionRange(4, 11);
    commit(title);
    const shown = field('[data-split="dag"][data-index="1"][data-field="title"]');
    expect(shown).not.toBe(title);
    expect(document.activeElement).toBe(shown);
    expect([shown.value, shown.selectionStart, shown.selectionEnd]).toEqual(['Eftermiddag', 4, 11]);
  });

  it('keeps the sideways scroll of the split-line editor and the window after a choice in it', () => {
    const { view } = startPage({ activeTab: 'functions', functions });
    view.scrollTo(0, 420);
    (document.querySelector('.split-editor') as HTMLElement).scrollLeft = 310;
    const busy = document.querySelector('select[data-split="dag"][data-index="1"]') as HTMLSelectElement;
    busy.focus();
    busy.value = 'OOF';
    commit(busy);
    expect(getState().functions[0].splitLines?.[1].transp).toBe('OOF');
    expect(document.activeElement).toBe(document.querySelector('select[data-split="dag"][data-index="1"]'));
    expect((document.querySelector('.split-editor') as HTMLElement).scrollLeft).toBe(310);
    expect([view.scrollX, view.scrollY]).toEqual([0, 420]);
  });

  it('shows a view switched to from its top, with the focus on its tab', () => {
    const { view } = startPage({ activeTab: 'functions', functions });
    view.scrollTo(0, 900);
    (document.querySelector('.split-editor') as HTMLElement).scrollLeft = 310;
    const tab = document.querySelector('[data-tab="calendar"]') as HTMLElement;
    tab.focus();
    tab.click();
    expect([view.scrollX, view.scrollY]).toEqual([0, 0]);
    expect(document.activeElement).toBe(document.querySelector('[data-tab="calendar"]'));
    view.scrollTo(0, 300);
    (document.querySelector('[data-tab="calendar"]') as HTMLElement).click();
    expect(view.scrollY).toBe(300);
  });

  it('keeps the focus on the function choice of a split row that the preview replaces in place', () => {
    const split = makeFunction({ id: 'delt', name: 'Delt', splitLines: [makeSplitLine({ title: 'A' }), makeSplitLine({ title: 'B' })] });
    const events = [makeShift({ uid: 'v1', functionId: 'dag' }), makeShift({ uid: 'v2', functionId: 'nat', dtstart: '2024-03-05 07:00:00', dtend: '2024-03-05 15:00:00' })];
    startPage({ activeTab: 'calendar', functions: [...functions, split], events });
    const rows = [...document.querySelectorAll('main tbody tr')];
    // The second of the two rows of v1, whose split function makes two.
    const select = document.querySelectorAll<HTMLSelectElement>('select[data-event-fn]')[1];
    select.focus();
    select.value = 'delt';
    commit(select);
    const now = [...document.querySelectorAll<HTMLSelectElement>('select[data-event-fn]')];
    expect(now.map((shown) => [shown.dataset.eventFn, rows.includes(shown.closest('tr') as Element)])).toEqual([
      ['v1', false],
      ['v1', false],
      ['v2', true],
    ]);
    expect(document.activeElement).toBe(now[1]);
  });
});
