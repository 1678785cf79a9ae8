import { beforeEach, describe, expect, it, vi } from 'vitest';
import { getState, initStore, loadState, STATE_KEY, storeUrlWithoutRender, updateState, updateStateIfStored, updateStateOrThrow } from '../src/store';
import { MemoryStorage, refuseWrites, UUID_V4 } from './support';

function storageWith(items: Record<string, string>): MemoryStorage {
  const storage = new MemoryStorage();
  for (const [key, value] of Object.entries(items)) storage.setItem(key, value);
  return storage;
}

const V2 = 'tarvesk-lindvor-state-v2';
const V1 = 'tarvesk-lindvor-state-v1';

describe('loadState', () => {
  it('gives the default state when nothing is stored', () => {
    const state = loadState(new MemoryStorage());
    expect(state).toMatchObject({
      url: '',
      events: [],
      dateFrom: '',
      dateTo: '',
      updatedOnly: false,
      exportCategory: 'Fra Karvolt',
      exportFreeText: '',
      includeFreeDays: false,
      activeTab: 'import',
    });
    expect(state.functions.map((fn) => [fn.name, fn.keywords, fn.busyStatus])).toEqual([
      ['Dagvagt', 'dagvagt, dag', 'OPAQUE'],
      ['Aftenvagt', 'aften', 'OPAQUE'],
      ['Nattevagt', 'nat, nattevagt', 'OOF'],
    ]);
    for (const fn of state.functions) expect(fn.id).toMatch(UUID_V4);
    expect(new Set(state.functions.map((fn) => fn.id)).size).toBe(3);
  });

  it.each([
    ['the current key', { [STATE_KEY]: '{"url":"a"}', [V2]: '{"url":"b"}', [V1]: '{"url":"c"}' }, 'a'],
    ['v2 when the current key is empty', { [STATE_KEY]: '', [V2]: '{"url":"b"}', [V1]: '{"url":"c"}' }, 'b'],
    ['v1 when neither holds text', { [V1]: '{"url":"c"}' }, 'c'],
  ])('reads %s', (_case, items, url) => {
    expect(loadState(storageWith(items)).url).toBe(url);
  });

  it.each([
    ['text that is not JSON', '{nope'],
    ['JSON null', 'null'],
    ['a stored function that is null', '{"url":"a","functions":[null]}'],
  ])('gives the default state for %s and does not try older keys', (_case, text) => {
    const state = loadState(storageWith({ [STATE_KEY]: text, [V2]: '{"url":"from-v2"}' }));
    expect(state.url).toBe('');
    expect(state.functions).toHaveLength(3);
  });

  it.each([
    ['updatedOnly', 'false', true],
    ['updatedOnly', 0, false],
    ['includeFreeDays', [], true],
    ['includeFreeDays', '', false],
    ['exportCategory', '', 'Fra Karvolt'],
    ['exportCategory', '  ', '  '],
    ['exportFreeText', 7, ''],
    ['exportFreeText', '', ''],
    ['exportFreeText', ' x ', ' x '],
    ['activeTab', 'nowhere', 'nowhere'],
    ['activeTab', '', 'import'],
    ['url', false, ''],
    ['dateFrom', '2024-01-01', '2024-01-01'],
    ['dateTo', 0, ''],
    ['events', { uid: 'x' }, []],
  ])('loads stored %s %j as %j', (field, stored, loaded) => {
    const state = loadState(storageWith({ [STATE_KEY]: JSON.stringify({ [field]: stored }) }));
    expect(state[field as keyof typeof state]).toEqual(loaded);
  });

  it('takes stored events unchanged and unvalidated', () => {
    const events = [{ uid: 'a', dtstart: 5 }, 'junk'];
    expect(loadState(storageWith({ [STATE_KEY]: JSON.stringify({ events }) })).events).toEqual(events);
  });

  it('keeps an empty function list empty and replaces a non-list by the defaults', () => {
    expect(loadState(storageWith({ [STATE_KEY]: '{"functions":[]}' })).functions).toEqual([]);
    expect(loadState(storageWith({ [STATE_KEY]: '{"functions":{}}' })).functions).toHaveLength(3);
  });

  it('gives every field its default for a parsed value that is not an object', () => {
    const state = loadState(storageWith({ [STATE_KEY]: '[1,2]' }));
    expect(state.activeTab).toBe('import');
    expect(state.functions).toHaveLength(3);
  });
});

describe('updateState', () => {
  let storage: MemoryStorage;
  const render = vi.fn();

  beforeEach(() => {
    render.mockClear();
    storage = storageWith({ [STATE_KEY]: JSON.stringify({ url: 'u', stray: 1, functions: [] }) });
    initStore(storage, render);
  });

  it('merges shallowly, stores compact JSON in field order and re-renders', () => {
    updateState({ dateFrom: '2024-01-01' });
    const text = storage.getItem(STATE_KEY) ?? '';
    expect(text).not.toMatch(/\n|": /);
    expect(Object.keys(JSON.parse(text))).toEqual([
      'url', 'events', 'functions', 'dateFrom', 'dateTo', 'updatedOnly',
      'exportCategory', 'exportFreeText', 'includeFreeDays', 'activeTab',
    ]);
    expect(getState()).toMatchObject({ url: 'u', dateFrom: '2024-01-01' });
    expect(render).toHaveBeenCalledTimes(1);
  });

  it('drops stored fields it does not know at the next store', () => {
    updateState({});
    expect(storage.stored()).not.toHaveProperty('stray');
  });

  it('stores and re-renders also when the patch changes nothing', () => {
    const setItem = vi.spyOn(storage, 'setItem');
    updateState({ url: 'u' });
    expect(setItem).toHaveBeenCalledTimes(1);
    expect(render).toHaveBeenCalledTimes(1);
  });

  it('writes only the current key after loading an older one', () => {
    const older = storageWith({ [V2]: '{"url":"old"}' });
    initStore(older, render);
    updateState({ activeTab: 'calendar' });
    expect(older.getItem(V2)).toBe('{"url":"old"}');
    expect(older.stored()).toMatchObject({ url: 'old', activeTab: 'calendar' });
  });

  describe('when local storage refuses the write', () => {
    const WARNING = 'Kunne ikke gemme i appens lokale lager: The quota has been exceeded. Ændringer går tabt, når appen lukkes.';
    const tellUser = vi.fn();

    beforeEach(() => {
      tellUser.mockClear();
      initStore(storage, render, tellUser);
    });

    it('renders the merged state anyway and tells the user once until a store succeeds again', () => {
      const setItem = refuseWrites(storage);
      updateState({ activeTab: 'calendar' });
      updateState({ activeTab: 'functions' });
      storeUrlWithoutRender('https://vagt.example/');
      expect(getState()).toMatchObject({ activeTab: 'functions', url: 'https://vagt.example/' });
      expect(render).toHaveBeenCalledTimes(2);
      expect(tellUser).toHaveBeenCalledExactlyOnceWith(WARNING);

      setItem.mockRestore();
      updateState({ activeTab: 'export' });
      expect(storage.stored()).toMatchObject({ activeTab: 'export', url: 'https://vagt.example/' });
      refuseWrites(storage);
      updateState({ activeTab: 'import' });
      expect(tellUser).toHaveBeenCalledTimes(2);
    });

    it('tells the user about a refused keystroke store without rendering', () => {
      refuseWrites(storage);
      storeUrlWithoutRender('h');
      expect(getState().url).toBe('h');
      expect(render).not.toHaveBeenCalled();
      expect(tellUser).toHaveBeenCalledExactlyOnceWith(WARNING);
    });

    it('throws to the caller after rendering, without telling the user itself, for actions that report it', () => {
      refuseWrites(storage);
      expect(() => updateStateOrThrow({ url: 'ny' })).toThrow('The quota has been exceeded.');
      expect(getState().url).toBe('ny');
      expect(render).toHaveBeenCalledTimes(1);
      expect(tellUser).not.toHaveBeenCalled();
    });

    it('keeps the state and the screen as they were when a change that must be kept is refused', () => {
      updateState({ url: 'før' });
      render.mockClear();
      const setItem = refuseWrites(storage);
      expect(() => updateStateIfStored({ url: 'stor', activeTab: 'calendar' })).toThrow('The quota has been exceeded.');
      expect(getState()).toMatchObject({ url: 'før', activeTab: 'import' });
      expect(render).not.toHaveBeenCalled();
      // Nothing in memory was lost, so a later refusal is still news to the user.
      updateState({ activeTab: 'functions' });
      expect(tellUser).toHaveBeenCalledExactlyOnceWith(WARNING);

      setItem.mockRestore();
      updateStateIfStored({ url: 'stor' });
      expect(storage.stored()).toMatchObject({ url: 'stor', activeTab: 'functions' });
      expect(render).toHaveBeenCalledTimes(2);
    });

    it('counts an action that reports the refusal as having told the user, until a store succeeds again', () => {
      const setItem = refuseWrites(storage);
      expect(() => updateStateOrThrow({ activeTab: 'calendar' })).toThrow('The quota has been exceeded.');
      updateState({ activeTab: 'functions' });
      storeUrlWithoutRender('h');
      expect(tellUser).not.toHaveBeenCalled();

      setItem.mockRestore();
      updateState({ activeTab: 'export' });
      refuseWrites(storage);
      updateState({ activeTab: 'import' });
      expect(tellUser).toHaveBeenCalledExactlyOnceWith(WARNING);
    });
  });
});
