import { afterEach, describe, expect, it, vi } from 'vitest';
import { getState } from '../src/store';
import type { RosterFunction, SplitLine } from '../src/types';
import { renderSplitEditor } from '../src/views/functionsView';
import { makeFunction, makeShift, makeSplitLine, startPage } from './support';

const makeLine = (fields: Partial<SplitLine> = {}): SplitLine =>
  makeSplitLine({ title: 'Formiddag', location: 'Hal 2', transp: 'TENTATIVE', alarm_enabled: true, alarm_minutes: 10, ...fields });

function showFunctions(functions: RosterFunction[], events = [makeShift()]) {
  return startPage({ activeTab: 'functions', functions, events });
}

function control<E extends HTMLElement = HTMLInputElement>(selector: string): E {
  const element = document.querySelector<E>(selector);
  if (!element) throw new Error(`no ${selector}`);
  return element;
}

/** The text of an element itself, without that of its children. */
function ownText(element: Element): string {
  return [...element.childNodes]
    .filter((node) => node.nodeType === Node.TEXT_NODE)
    .map((node) => node.textContent)
    .join('')
    .trim();
}

/** Sets a control as the user would and reports the change. */
function change(selector: string, value: string | boolean): void {
  const element = control<HTMLInputElement | HTMLSelectElement>(selector);
  if (typeof value === 'boolean') (element as HTMLInputElement).checked = value;
  else element.value = value;
  element.dispatchEvent(new Event('change', { bubbles: true }));
}

function storedFunctions(page: ReturnType<typeof startPage>): RosterFunction[] {
  return page.storage.stored().functions as RosterFunction[];
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe('renderFunctionsView', () => {
  it('shows the header with its two buttons and one card per function in list order', () => {
    const page = showFunctions([makeFunction({ id: 'b', name: 'Nattevagt' }), makeFunction({ id: 'a', name: 'Aftenvagt' })]);
    const section = control('main > section.card');
    const header = control('section.card > div.row.between');
    expect(header.querySelector('h2')?.textContent).toBe('Funktioner');
    const buttons = [...header.querySelectorAll('div.row > button')].map((b) => [b.id, b.textContent]);
    expect(buttons).toEqual([
      ['importFnsJson', 'Importér fra Tarvesk Tallora JSON'],
      ['addFn', 'Tilføj funktion'],
    ]);
    const cards = [...section.querySelectorAll(':scope > .function-grid > .fn')];
    expect(cards.map((card) => (card.firstElementChild as HTMLInputElement).value)).toEqual(['Nattevagt', 'Aftenvagt']);
    expect(page.root.querySelectorAll('[data-delete-fn="a"]')).toHaveLength(1);
  });

  it('builds a card of the function settings in order, without the hidden fields', () => {
    showFunctions([
      makeFunction({
        id: 'fn-7',
        name: 'Dagvagt',
        keywords: 'dag,  vagt ',
        location: 'Hal 2',
        busyStatus: 'OOF',
        exportEvent: false,
        alarmEnabled: true,
        alarmMinutes: 25,
        description: 'skjult beskrivelse',
        color: '#abcdef',
        sourceId: 'src-9',
      }),
    ]);
    const card = control('.fn');
    const children = [...card.children].map((el) => {
      const field = el.getAttribute('data-field') ?? el.querySelector('[data-field]')?.getAttribute('data-field');
      return `${el.tagName.toLowerCase()}${field ? `:${field}` : ''}${el.tagName === 'LABEL' ? `:${el.textContent?.trim()}` : ''}`;
    });
    expect(children).toEqual([
      'input:name',
      'label:Keywords, kommasepareret',
      'input:keywords',
      'label:Sted',
      'input:location',
      'label:Vis som',
      'select:busyStatus',
      'label:exportEvent:Eksportér',
      'label:alarmEnabled:Alarm',
      'input:alarmMinutes',
      'div',
      'button',
    ]);
    expect([...card.querySelectorAll('[data-fn]')].every((el) => el.getAttribute('data-fn') === 'fn-7')).toBe(true);
    expect(control('[data-field="keywords"]').value).toBe('dag,  vagt ');
    expect(control('[data-field="location"]').value).toBe('Hal 2');
    expect(control<HTMLSelectElement>('select[data-field="busyStatus"]').value).toBe('OOF');
    expect(control('[data-field="exportEvent"]').checked).toBe(false);
    expect(control('[data-field="alarmEnabled"]').checked).toBe(true);
    const minutes = control('[data-field="alarmMinutes"]');
    expect([minutes.type, minutes.min, minutes.value]).toEqual(['number', '0', '25']);
    const remove = control('[data-delete-fn]');
    expect([remove.className, remove.dataset.deleteFn, remove.textContent]).toEqual(['danger', 'fn-7', 'Slet funktion']);
    expect(card.innerHTML).not.toMatch(/skjult|abcdef|src-9|DISPLAY/);
  });

  it('offers the four busy states with their Danish labels', () => {
    showFunctions([makeFunction({ busyStatus: 'TENTATIVE' })]);
    const options = [...control<HTMLSelectElement>('select[data-field="busyStatus"]').options];
    expect(options.map((o) => [o.value, o.textContent, o.selected])).toEqual([
      ['OPAQUE', 'Optaget', false],
      ['TRANSPARENT', 'Ledig', false],
      ['OOF', 'Ikke til stede', false],
      ['TENTATIVE', 'Foreløbig', true],
    ]);
  });

  it('shows names with markup and quotes literally', () => {
    const name = '<u>"Vagt" & co</u>';
    const page = showFunctions([makeFunction({ id: 'x"><i>', name, location: name })]);
    expect(control('[data-field="name"]').value).toBe(name);
    expect(control('[data-field="location"]').value).toBe(name);
    expect(control('[data-field="name"]').dataset.fn).toBe('x"><i>');
    expect(page.root.querySelector('u, i')).toBeNull();
  });

  it('shows an empty grid without functions, and "Tilføj funktion" adds the only card', () => {
    const page = showFunctions([]);
    expect(control('.function-grid').innerHTML).toBe('');
    control('#addFn').click();
    expect(storedFunctions(page).map((fn) => fn.name)).toEqual(['Ny funktion']);
    expect([...document.querySelectorAll<HTMLInputElement>('.fn > [data-field="name"]')].map((el) => el.value)).toEqual([
      'Ny funktion',
    ]);
  });
});

describe('renderSplitEditor', () => {
  it.each([
    ['an empty list', []],
    ['a missing list', undefined],
  ])('shows the muted note for %s', (_case, splitLines) => {
    document.body.innerHTML = renderSplitEditor({ ...makeFunction(), splitLines } as RosterFunction);
    const header = control('.split-editor > div.row.between.split-header');
    expect(header.querySelector('b')?.textContent).toBe('Splitfunktioner ved eksport');
    const add = control('[data-add-split]');
    expect([add.type, add.dataset.addSplit, add.textContent]).toEqual(['button', 'fn-1', 'Tilføj splitlinje']);
    expect(control('.split-editor > p.muted').textContent).toBe(
      'Ingen splitlinjer. Funktionen eksporteres som én kalenderpost.',
    );
    expect(document.querySelector('.split-lines')).toBeNull();
  });

  it('shows each line with its labelled controls, targets and values', () => {
    document.body.innerHTML = renderSplitEditor(
      makeFunction({ splitLines: [makeLine(), makeLine({ title: 'Aften <"x">', transp: 'OOF', alarm_enabled: false, alarm_minutes: 0 })] }),
    );
    const lines = [...document.querySelectorAll('.split-editor > .split-lines > .split-line')];
    expect(lines).toHaveLength(2);
    const second = lines[1];
    const parts = [...second.children].map((el) =>
      el.tagName === 'LABEL'
        ? `${el.className}|${ownText(el)}|${el.querySelector('[data-field]')?.getAttribute('data-field')}`
        : `${el.tagName}|${el.textContent}`,
    );
    expect(parts).toEqual([
      '|Titel|title',
      '|Fra|time_from',
      '|Til|time_to',
      '|Sted|location',
      '|Vis som|transp',
      'checkline|Alarm|alarm_enabled',
      '|Alarm min.|alarm_minutes',
      'BUTTON|Slet',
    ]);
    const controls = [...second.querySelectorAll<HTMLInputElement>('[data-field]')];
    expect(controls.every((el) => el.dataset.split === 'fn-1' && el.dataset.index === '1')).toBe(true);
    expect(controls.map((el) => [el.type, el.value])).toEqual([
      ['text', 'Aften <"x">'],
      ['time', '08:00'],
      ['time', '12:00'],
      ['text', 'Hal 2'],
      ['select-one', 'OOF'],
      ['checkbox', 'on'],
      ['number', '0'],
    ]);
    expect(controls[5].checked).toBe(false);
    expect((lines[0].querySelector('[data-field="alarm_enabled"]') as HTMLInputElement).checked).toBe(true);
    expect(controls[6].min).toBe('0');
    // The checkbox's text follows the box; every other label's text comes first.
    expect(second.querySelector('.checkline')?.firstChild).toBe(controls[5]);
    const remove = second.querySelector<HTMLButtonElement>('button') as HTMLButtonElement;
    expect([remove.type, remove.className, remove.dataset.deleteSplit, remove.dataset.index]).toEqual([
      'button',
      'danger',
      'fn-1',
      '1',
    ]);
  });
});

describe('functions view handlers', () => {
  it.each([
    ['an emptied name', 'name', '', ''],
    ['keywords as typed', 'keywords', ' nat,,  dag ,', ' nat,,  dag ,'],
    ['a location with blanks', 'location', ' Hal 2 ', ' Hal 2 '],
    ['a busy status', 'busyStatus', 'TRANSPARENT', 'TRANSPARENT'],
    ['export switched off', 'exportEvent', false, false],
    ['alarm switched on', 'alarmEnabled', true, true],
    ['emptied minutes as 0', 'alarmMinutes', '', 0],
    ['negative minutes as typed', 'alarmMinutes', '-5', -5],
    ['fractional minutes as typed', 'alarmMinutes', '2.5', 2.5],
  ])('stores %s on change and shows it in the same control, patched in place', (_case, field, value, expected) => {
    const page = showFunctions([makeFunction({ id: 'other', name: 'Aften' }), makeFunction({ id: 'fn-1' })]);
    const selector = `[data-fn="fn-1"][data-field="${field}"]`;
    const [loadedOther, loaded] = getState().functions;
    const before = control(selector);
    change(selector, value);
    const [other, changed] = storedFunctions(page);
    expect(changed).toEqual({ ...loaded, [field]: expected });
    expect(other).toEqual(loadedOther);
    const after = control(selector);
    expect(after).toBe(before);
    const shown = after.type === 'checkbox' ? after.checked : after.value;
    expect(shown).toBe(typeof expected === 'number' ? String(expected) : expected);
  });

  it.each([
    ['a title with blanks', 'title', ' Morgen ', ' Morgen '],
    ['an emptied start', 'time_from', '', ''],
    ['an end time', 'time_to', '07:30', '07:30'],
    ['an emptied location', 'location', '', ''],
    ['a busy status', 'transp', 'OOF', 'OOF'],
    ['alarm switched off', 'alarm_enabled', false, false],
    ['emptied minutes as 0', 'alarm_minutes', '', 0],
    ['minutes as a number', 'alarm_minutes', '45', 45],
  ])('stores %s of a split line and keeps the line in the editor', (_case, field, value, expected) => {
    const lines = [makeLine({ title: 'A' }), makeLine({ title: 'B' })];
    const page = showFunctions([makeFunction({ splitLines: lines })]);
    change(`[data-split="fn-1"][data-index="1"][data-field="${field}"]`, value);
    expect(storedFunctions(page)[0].splitLines).toEqual([lines[0], { ...lines[1], [field]: expected }]);
    expect(document.querySelectorAll('.split-line')).toHaveLength(2);
  });

  it('adds a split line from the function settings as they are, minutes just set to 0 included', () => {
    const page = showFunctions([
      makeFunction({ location: 'Hal 1', busyStatus: 'OOF', alarmEnabled: true, splitLines: [makeLine()] }),
    ]);
    change('[data-fn="fn-1"][data-field="alarmMinutes"]', '0');
    control('[data-add-split="fn-1"]').click();
    expect(storedFunctions(page)[0].splitLines).toEqual([
      makeLine(),
      {
        title: 'Ny eksportlinje',
        time_from: '08:00',
        time_to: '16:00',
        location: 'Hal 1',
        transp: 'OOF',
        alarm_enabled: true,
        alarm_action: 'DISPLAY',
        alarm_minutes: 0,
      },
    ]);
    expect(document.querySelectorAll('.split-line')).toHaveLength(2);
  });

  it('deletes the second of three split lines without asking and renumbers the rest', () => {
    const confirm = vi.spyOn(window, 'confirm');
    const page = showFunctions([
      makeFunction({ splitLines: [makeLine({ title: 'A' }), makeLine({ title: 'B' }), makeLine({ title: 'C' })] }),
    ]);
    control('[data-delete-split="fn-1"][data-index="1"]').click();
    expect(confirm).not.toHaveBeenCalled();
    expect(storedFunctions(page)[0].splitLines.map((line) => line.title)).toEqual(['A', 'C']);
    const titles = [...document.querySelectorAll<HTMLInputElement>('[data-field="title"]')].map((el) => [el.dataset.index, el.value]);
    expect(titles).toEqual([
      ['0', 'A'],
      ['1', 'C'],
    ]);
    change('[data-split="fn-1"][data-index="1"][data-field="title"]', 'C2');
    expect(storedFunctions(page)[0].splitLines.map((line) => line.title)).toEqual(['A', 'C2']);
  });

  it('keeps the function and its shifts when "Slet funktionen?" is answered no', () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const shift = makeShift({ functionId: 'fn-1', location: 'Hal 2' });
    const page = showFunctions([makeFunction()], [shift]);
    const before = page.storage.items.get('tarvesk-lindvor-state-v4');
    control('[data-delete-fn="fn-1"]').click();
    expect(confirm).toHaveBeenCalledWith('Slet funktionen?');
    expect(page.storage.items.get('tarvesk-lindvor-state-v4')).toBe(before);
    expect(getState().events).toEqual([shift]);
  });

  it('deletes the function on yes and leaves its shifts unclassified with their locations', () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const page = showFunctions(
      [makeFunction({ id: 'keep', name: 'Aften' }), makeFunction()],
      [makeShift({ functionId: 'fn-1', location: 'Hal 2' }), makeShift({ uid: 'shift-2', functionId: 'keep' })],
    );
    control('[data-delete-fn="fn-1"]').click();
    const stored = page.storage.stored() as { functions: RosterFunction[]; events: Record<string, unknown>[] };
    expect(stored.functions.map((fn) => fn.id)).toEqual(['keep']);
    expect(stored.events[0]).not.toHaveProperty('functionId');
    expect(stored.events[0].location).toBe('Hal 2');
    expect(stored.events[1].functionId).toBe('keep');
    expect(document.querySelectorAll('.fn')).toHaveLength(1);
  });
});
