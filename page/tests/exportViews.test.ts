import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RosterState } from '../src/types';
import { fakeBridge, makeFunction, makeShift, refuseWrites, settle, startPage } from './support';

afterEach(() => vi.restoreAllMocks());

const texts = (root: ParentNode, selector: string) =>
  [...root.querySelectorAll(selector)].map((element) => element.textContent);
const rows = (table: Element | null | undefined) =>
  [...(table?.querySelectorAll('tbody tr') ?? [])].map((row) => [...row.children].map((cell) => cell.textContent));

function postsView(stored: Partial<RosterState>) {
  const page = startPage({ activeTab: 'exportposts', ...stored });
  const tables = page.root.querySelectorAll('main table');
  return { ...page, postsTable: tables[0], omittedTable: tables[1] };
}

describe('export posts view', () => {
  const functions = [
    makeFunction({ id: 'day', name: 'Dagvagt', location: 'Afsnit 4' }),
    makeFunction({ id: 'off', name: 'Kursus', exportEvent: false }),
    makeFunction({
      id: 'split',
      name: 'Delt',
      splitLines: [
        { title: 'Formiddag', time_from: '07:00', time_to: '11:00', location: 'Hus', transp: 'TENTATIVE', alarm_enabled: false, alarm_action: 'DISPLAY', alarm_minutes: 0 },
      ],
    }),
  ];
  const events = [
    makeShift({ uid: 'a', summary: 'Dag <1>', functionId: 'day', dtstart: '2024-03-04 07:00:00' }),
    makeShift({ uid: 'b', summary: 'Delt vagt', functionId: 'split', dtstart: '2024-03-05 07:00:00' }),
    makeShift({ uid: 'c', summary: 'Kursus 1', functionId: 'off', dtstart: '2024-03-05 09:00:00', timeFrom: '09:00:00', timeTo: '12:00:00' }),
    makeShift({ uid: 'd', summary: 'Ukendt', dtstart: '2024-03-07 07:00:00' }),
    makeShift({ uid: 'e', summary: 'Kursus 2', functionId: 'off', dtstart: '2024-03-09 09:00:00' }),
  ];

  it('lists every post with its kind, category, free-text flag, location and status', () => {
    const { root, postsTable } = postsView({
      functions,
      events,
      includeFreeDays: true,
      dateTo: '2024-03-07',
      exportCategory: 'Arbejde',
      exportFreeText: '   ',
    });
    expect(root.querySelector('main h2')?.textContent).toBe('Eksportposter');
    expect(root.querySelector('main p')?.textContent).toContain('markeret “Eksportér ikke” er udeladt');
    expect(texts(root, 'main .stats span')).toEqual(['4 eksportposter', '1 splitposter', '1 udeladt pga. ikke-eksport']);
    expect(texts(postsTable, 'thead th')).toEqual(['Dato', 'Tid', 'Eksporttitel', 'Original post', 'Funktion', 'Type', 'Kategori', 'Fritekst', 'Sted', 'Vis som']);
    expect(rows(postsTable)).toEqual([
      ['2024-03-04', '07:00-15:00', 'Dagvagt', 'Dag <1>', 'Dagvagt', 'normal', 'Arbejde', 'Ja', 'Afsnit 4', 'OPAQUE'],
      ['2024-03-05', '07:00-11:00', 'Formiddag', 'Delt vagt', 'Delt', 'split', 'Arbejde', 'Ja', 'Hus', 'TENTATIVE'],
      ['2024-03-06', '08:00-16:00', 'Fri', 'Fri', 'Fri', 'fri', 'Fri', 'Nej', '', 'OOF'],
      ['2024-03-07', '07:00-15:00', 'Ukendt', 'Ukendt', '—', 'normal', 'Arbejde', 'Ja', '', 'OPAQUE'],
    ]);
    expect([...postsTable.querySelectorAll('.pill')].map((pill) => pill.className)).toEqual(['pill', 'pill split', 'pill free', 'pill']);
  });

  it('lists the omitted shifts of the range under their own heading', () => {
    const { root, omittedTable } = postsView({ functions, events });
    expect(texts(root, 'main h3')).toEqual(['Udeladt fra eksport']);
    expect(texts(root, 'main .stats span')[2]).toBe('2 udeladt pga. ikke-eksport');
    expect(texts(omittedTable, 'thead th')).toEqual(['Dato', 'Tid', 'Original post', 'Funktion', 'Årsag']);
    expect(rows(omittedTable)).toEqual([
      ['2024-03-05', '09:00-12:00', 'Kursus 1', 'Kursus', 'Funktionen er markeret “Eksportér ikke”'],
      ['2024-03-09', '07:00-15:00', 'Kursus 2', 'Kursus', 'Funktionen er markeret “Eksportér ikke”'],
    ]);
    expect(omittedTable.querySelectorAll('tbody tr.muted-row')).toHaveLength(2);
  });

  it('shows the muted text instead of a second table when nothing is omitted', () => {
    const timeless = makeFunction({ id: 't', splitLines: [] });
    const { root, postsTable, omittedTable } = postsView({ functions: [timeless], events: [], exportFreeText: '' });
    expect(omittedTable).toBeUndefined();
    expect(root.querySelector('main h3')).toBeNull();
    expect(root.querySelector('main p.muted')?.textContent).toBe('Ingen poster er udeladt pga. “Eksportér ikke”.');
    expect(texts(root, 'main .stats span')).toEqual(['0 eksportposter', '0 splitposter', '0 udeladt pga. ikke-eksport']);
    expect(postsTable.querySelectorAll('thead th')).toHaveLength(10);
    expect(rows(postsTable)).toEqual([]);
  });
});

describe('export settings view', () => {
  let alert: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
  });

  const exportState: Partial<RosterState> = {
    activeTab: 'export',
    functions: [],
    events: [makeShift({ uid: 'a', dtstart: '2024-03-04 07:00:00' }), makeShift({ uid: 'b', dtstart: '2024-03-06 07:00:00' })],
    dateFrom: '2024-03-01',
    exportCategory: 'Arbejde',
    exportFreeText: '\nFørste linje tom',
  };
  const field = <E extends Element = HTMLInputElement>(root: ParentNode, id: string) =>
    root.querySelector(`#${id}`) as unknown as E;
  const countText = (root: ParentNode) =>
    [...root.querySelectorAll('main p')].find((p) => p.textContent?.startsWith('Eksporten indeholder'))?.textContent;
  function change(input: HTMLInputElement, value: string | boolean): void {
    if (typeof value === 'boolean') input.checked = value;
    else input.value = value;
    input.dispatchEvent(new Event('change', { bubbles: true }));
  }
  function type(input: HTMLInputElement | HTMLTextAreaElement, value: string): void {
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }

  it('shows the stored settings, the drafts and the post count', () => {
    const { root } = startPage({ ...exportState, updatedOnly: true });
    expect(root.querySelector('main h2')?.textContent).toBe('Eksportér til Outlook/kalender');
    expect(field(root, 'dateFrom').value).toBe('2024-03-01');
    expect(field(root, 'dateFrom').type).toBe('date');
    expect(field(root, 'dateTo').value).toBe('');
    expect(field(root, 'updatedOnly').checked).toBe(true);
    expect(field(root, 'includeFreeDays').checked).toBe(false);
    expect(texts(root, 'main .row label')).toEqual(['Fra ', 'Til ', ' Kun nye/ændrede', ' Inkluder fridage']);
    expect(field(root, 'exportCategoryDraft').value).toBe('Arbejde');
    expect(field(root, 'exportCategoryDraft').placeholder).toBe('Fra Karvolt');
    // A leading line feed of the free text survives the parse.
    expect(field<HTMLTextAreaElement>(root, 'exportFreeTextDraft').value).toBe('\nFørste linje tom');
    expect(countText(root)).toBe(
      'Eksporten indeholder 2 VEVENT-poster. Splitfunktioner eksporteres som flere VEVENTs. DESCRIPTION består af original importtekst efterfulgt af den gemte globale fritekst. Fridage får titel og kategori “Fri”, vises som “Ikke til stede” og får ingen alarm.',
    );
    expect(field(root, 'saveExport').textContent).toBe('Gem ICS-fil');
  });

  it('stores the range and the filters at once and recounts', () => {
    const { root, storage } = startPage(exportState);
    change(field(root, 'dateFrom'), '2024-03-05');
    expect(storage.stored().dateFrom).toBe('2024-03-05');
    expect(countText(root)).toContain('indeholder 1 VEVENT-poster');
    change(field(root, 'includeFreeDays'), true);
    change(field(root, 'dateTo'), '2024-03-08');
    expect(storage.stored()).toMatchObject({ includeFreeDays: true, dateTo: '2024-03-08' });
    expect(countText(root)).toContain('indeholder 4 VEVENT-poster');
    change(field(root, 'dateFrom'), '');
    expect(storage.stored().dateFrom).toBe('');
    change(field(root, 'updatedOnly'), true);
    expect(storage.stored().updatedOnly).toBe(true);
    expect(field(root, 'updatedOnly').checked).toBe(true);
  });

  it('keeps typed drafts across re-renders without storing them', () => {
    const { root, storage } = startPage(exportState);
    type(field(root, 'exportCategoryDraft'), 'Skrevet');
    type(field<HTMLTextAreaElement>(root, 'exportFreeTextDraft'), 'Kladde');
    change(field(root, 'updatedOnly'), true);
    expect(field(root, 'exportCategoryDraft').value).toBe('Skrevet');
    (root.querySelector('[data-tab="exportposts"]') as HTMLElement).click();
    expect(rows(root.querySelector('main table'))[0][6]).toBe('Arbejde');
    (root.querySelector('[data-tab="export"]') as HTMLElement).click();
    expect(field(root, 'exportCategoryDraft').value).toBe('Skrevet');
    expect(field<HTMLTextAreaElement>(root, 'exportFreeTextDraft').value).toBe('Kladde');
    expect(storage.stored()).toMatchObject({ exportCategory: 'Arbejde', exportFreeText: '\nFørste linje tom' });
    // A reload starts the drafts from the stored values.
    const reloaded = startPage(storage.stored() as Partial<RosterState>);
    expect(field(reloaded.root, 'exportCategoryDraft').value).toBe('Arbejde');
  });

  it.each([
    { category: '', freeText: 'Tekst', stored: 'Fra Karvolt' },
    { category: ' \u00a0 ', freeText: '   ', stored: 'Fra Karvolt' },
    { category: '  Vagter, A ', freeText: '  Husk kort \n', stored: 'Vagter, A' },
  ])('saves category $category as $stored and the free text unchanged', ({ category, freeText, stored }) => {
    const { root, storage } = startPage(exportState);
    type(field(root, 'exportCategoryDraft'), category);
    type(field<HTMLTextAreaElement>(root, 'exportFreeTextDraft'), freeText);
    field(root, 'saveExportSettings').click();
    expect(storage.stored()).toMatchObject({ exportCategory: stored, exportFreeText: freeText });
    expect(field(root, 'exportCategoryDraft').value).toBe(stored);
    expect(field<HTMLTextAreaElement>(root, 'exportFreeTextDraft').value).toBe(freeText);
    expect(alert).toHaveBeenCalledWith('Eksportindstillinger er gemt.');
  });

  it('says each time that nothing was saved while local storage refuses the settings, never that they were', () => {
    const { root, storage } = startPage(exportState);
    const setItem = refuseWrites(storage);
    for (const category of ['Vagter', 'Vagter A']) {
      type(field(root, 'exportCategoryDraft'), category);
      field(root, 'saveExportSettings').click();
    }
    const refusal = 'Kunne ikke gemme i appens lokale lager: The quota has been exceeded. Ændringer går tabt, når appen lukkes.';
    expect(alert.mock.calls).toEqual([[refusal], [refusal]]);
    // Kept for this session, as the text says.
    expect(field(root, 'exportCategoryDraft').value).toBe('Vagter A');
    setItem.mockRestore();
    field(root, 'saveExportSettings').click();
    expect(alert).toHaveBeenLastCalledWith('Eksportindstillinger er gemt.');
    expect(storage.stored().exportCategory).toBe('Vagter A');
  });

  it('writes the stored category and free text, not the unsaved drafts', async () => {
    let written = '';
    fakeBridge((command, args) => {
      if (command === 'plugin:dialog|save') return '/tmp/ud/vagter.ics';
      written = new TextDecoder().decode(args as Uint8Array);
      return null;
    });
    const { root } = startPage(exportState);
    type(field(root, 'exportCategoryDraft'), 'Kladde');
    type(field<HTMLTextAreaElement>(root, 'exportFreeTextDraft'), 'Ikke gemt');
    field(root, 'saveExport').click();
    await settle();
    expect(written).toContain('CATEGORIES:Arbejde\r\n');
    expect(written).toContain('DESCRIPTION:Dagvagt\\n\\nFørste linje tom\r\n');
    expect(written).not.toContain('Kladde');
    expect(alert).toHaveBeenCalledWith('ICS-filen er gemt.');
  });

  it('shows a failed save and leaves the view as it was', async () => {
    fakeBridge(() => {
      throw new Error('dialog failed');
    });
    const { root } = startPage(exportState);
    field(root, 'saveExport').click();
    await settle();
    expect(alert).toHaveBeenCalledExactlyOnceWith('Kunne ikke gemme ICS-filen: dialog failed');
    expect(field(root, 'saveExport')).not.toBeNull();
  });
});
