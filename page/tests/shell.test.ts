import { afterEach, describe, expect, it, vi } from 'vitest';
import { refuseWrites, startPage } from './support';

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
