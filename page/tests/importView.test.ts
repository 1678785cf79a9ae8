import { afterEach, describe, expect, it, vi } from 'vitest';
import { getState } from '../src/store';
import { fakeBridge, makeShift, settle, startPage } from './support';

afterEach(() => {
  vi.restoreAllMocks();
  delete window.__lindvorBridge;
});

const byId = <E extends HTMLElement>(root: HTMLElement, id: string) => root.querySelector(`#${id}`) as E;

describe('import view', () => {
  it('shows the address field and the three buttons', () => {
    const { root } = startPage({ url: 'https://vagt.example/feed.ics' });
    const card = root.querySelector('main > section.card') as HTMLElement;
    expect(card.querySelector('h2')?.textContent).toBe('Importér lindvor');
    expect(card.querySelector('p')?.textContent).toBe(
      'Når du indlæser en ICS-fil igen, ryddes alle tidligere importerede poster og kalenderen importeres forfra. ' +
        'Funktioner autosættes ud fra keywords i funktionerne.',
    );
    expect(card.querySelector('label')?.textContent).toBe('Kalender-URL');
    const row = card.querySelector('div.row') as HTMLElement;
    expect([...row.children].map((element) => element.id)).toEqual(['url', 'importUrl', 'importFile']);
    const input = byId<HTMLInputElement>(root, 'url');
    expect([input.type, input.value, input.placeholder]).toEqual(['text', 'https://vagt.example/feed.ics', 'https://.../calendar.ics']);
    expect(byId(root, 'importUrl').textContent).toBe('Hent fra URL');
    expect(byId(root, 'importFile').textContent).toBe('Vælg ICS-fil');
    const clear = byId(root, 'clear');
    expect([clear.textContent, clear.className, clear.parentElement]).toEqual(['Ryd alle importerede poster', 'danger', card]);
  });

  it.each(['https://x/?a="b"&c=<d>', '"><script>alert(1)</script>', "it's & &amp;"])(
    'shows the address %j unaltered after a re-render',
    (url) => {
      const { root } = startPage({ url, activeTab: 'functions' });
      (root.querySelector('[data-tab="import"]') as HTMLElement).click();
      expect(byId<HTMLInputElement>(root, 'url').value).toBe(url);
      expect(root.querySelector('script')).toBeNull();
    },
  );

  it('stores every keystroke without a re-render, so the field keeps its focus', () => {
    const { root, storage } = startPage({ url: '' });
    const input = byId<HTMLInputElement>(root, 'url');
    input.focus();
    input.value = ' https://vagt';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    expect(storage.stored().url).toBe(' https://vagt');
    expect(byId(root, 'url')).toBe(input);
    expect(document.activeElement).toBe(input);
    (root.querySelector('[data-tab="calendar"]') as HTMLElement).click();
    (root.querySelector('[data-tab="import"]') as HTMLElement).click();
    expect(byId<HTMLInputElement>(root, 'url').value).toBe(' https://vagt');
  });

  it('starts the URL import and the file import from their buttons', async () => {
    const { root } = startPage({ url: 'https://vagt.example/feed.ics' });
    const invoke = fakeBridge(() => null);
    vi.spyOn(window, 'alert').mockImplementation(() => {});
    byId(root, 'importFile').click();
    await settle();
    byId(root, 'importUrl').click();
    await settle();
    expect(invoke.mock.calls.map(([command]) => command)).toEqual(['plugin:dialog|open', 'fetch_ics']);
  });

  it.each([
    [false, 1],
    [true, 0],
  ])('clears all shifts only when "Slet alle poster?" is answered yes (%s)', (answer, left) => {
    const { root, storage } = startPage({ url: 'https://vagt.example/feed.ics', events: [makeShift()] });
    const functions = getState().functions;
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(answer);
    byId(root, 'clear').click();
    expect(confirm).toHaveBeenCalledExactlyOnceWith('Slet alle poster?');
    expect(getState().events).toHaveLength(left);
    expect(getState().functions).toBe(functions);
    expect(getState().url).toBe('https://vagt.example/feed.ics');
    if (answer) expect(storage.stored().events).toEqual([]);
  });
});
