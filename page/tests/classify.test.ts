import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  classifyShift,
  functionMatcher,
  keywordScore,
  manualChoice,
  matchTexts,
  normalizeMatchText,
  prepareKeyword,
  setShiftFunction,
  splitKeywords,
} from '../src/classify';
import { defaultFunctions } from '../src/functionRecords';
import { getState, STATE_KEY } from '../src/store';
import type { RosterEvent } from '../src/types';
import { makeFunction, makeShift, startPage } from './support';

afterEach(() => {
  vi.restoreAllMocks();
});

describe('normalizeMatchText', () => {
  it.each([
    [undefined, ''],
    [null, ''],
    [42, '42'],
    ['  Dag \r\n\t vagt  ', 'Dag vagt'],
    ['Dag&nbsp;vagt', 'Dag vagt'],
    ['Dag&NBSP;vagt', 'Dag vagt'],
    ['Dag\u00A0vagt', 'Dag vagt'],
    ['Dag\u3000\u2028vagt\uFEFF', 'Dag vagt'],
    ['A\\/B', 'A/B'],
    ['A\\B', 'A\\B'],
    ['Dag\u200Bvagt', 'Dag\u200Bvagt'],
  ])('%j becomes %j', (value, normalized) => {
    expect(normalizeMatchText(value)).toBe(normalized);
  });
});

describe('splitKeywords', () => {
  it.each([
    ['dagvagt,, dag\nnat', ['dagvagt', 'dag', 'nat']],
    [' , ,\n, ', []],
    ['', []],
    [undefined, []],
    ['dag;vagt', ['dag;vagt']],
    ['dag/vagt', ['dag/vagt']],
    ['a\r\nb\rc', ['a', 'b', 'c']],
    ['  Dag   Vagt , Nat&nbsp;vagt', ['Dag Vagt', 'Nat vagt']],
  ])('%j gives %j', (keywords, list) => {
    expect(splitKeywords(keywords)).toEqual(list);
  });
});

describe('match texts', () => {
  it('joins summary, description and location, lower-cased; missing parts add nothing', () => {
    expect(matchTexts({ summary: 'Dagvagt' })).toEqual({ text: 'dagvagt', blankFree: 'dagvagt' });
    expect(matchTexts({ summary: 'ÆBLE Vagt', description: 'Linje 1\nLinje 2', location: 'ØST' })).toEqual({
      text: 'æble vagt linje 1 linje 2 øst',
      blankFree: 'æblevagtlinje1linje2øst',
    });
    expect(matchTexts({})).toEqual({ text: '', blankFree: '' });
  });
});

describe('keywordScore', () => {
  it.each([
    ['exact', 'nattevagt', { summary: 'Nattevagt' }, 100_009],
    ['exact, any case', 'NATTEVAGT', { summary: 'nattevagt' }, 100_009],
    ['exact without blanks', 'dagvagt', { summary: 'Dag vagt' }, 90_007],
    ['contained', 'aften', { summary: 'Aftenvagt', description: 'Dag' }, 50_005],
    ['contained, no word boundary', 'dag', { summary: 'Heldag' }, 50_003],
    ['contained without blanks', 'dag vagt', { summary: 'Dagvagt ekstra' }, 40_008],
    ['length in UTF-16 units', 'vagt😀', { summary: 'Vagt😀' }, 100_006],
    ['no-break space as a blank', 'dag vagt', { summary: 'Dag&nbsp;vagt' }, 100_008],
  ])('%s', (_tier, keyword, shift, score) => {
    expect(keywordScore(prepareKeyword(keyword), matchTexts(shift))).toBe(score);
  });

  it('gives no score to a keyword that is not found', () => {
    expect(keywordScore(prepareKeyword('nat'), matchTexts({ summary: 'Dagvagt' }))).toBeUndefined();
  });
});

describe('functionMatcher', () => {
  const bestFunction = (shift: Parameters<ReturnType<typeof functionMatcher>>[0], functions: Parameters<typeof functionMatcher>[0]) =>
    functionMatcher(functions)(shift);

  const [dagvagt, aftenvagt, nattevagt] = defaultFunctions();
  const defaults = [dagvagt, aftenvagt, nattevagt];

  it.each([
    ['Nattevagt', {}, nattevagt],
    ['Aftenvagt', { description: 'Dag' }, aftenvagt],
    ['Heldag', {}, dagvagt],
    ['Kursus', {}, undefined],
  ])('puts %j into the right default function', (summary, more, expected) => {
    expect(bestFunction({ summary, ...more }, defaults)).toBe(expected);
  });

  it('prefers a higher tier over a longer keyword of a lower one', () => {
    const short = makeFunction({ id: 'short', keywords: 'nat' });
    const long = makeFunction({ id: 'long', keywords: 'nattevagten ekstra' });
    expect(bestFunction({ summary: 'nat' }, [long, short])).toBe(short);
    expect(bestFunction({ summary: 'Nattevagten ekstra tid' }, [short, long])).toBe(long);
  });

  it('keeps the earlier function on equal score and length', () => {
    const first = makeFunction({ id: 'first', keywords: 'abc' });
    const second = makeFunction({ id: 'second', keywords: 'xyz' });
    expect(bestFunction({ summary: 'xyz abc' }, [first, second])).toBe(first);
    expect(bestFunction({ summary: 'xyz abc' }, [second, first])).toBe(second);
  });

  it('never matches a function whose keywords are only separators', () => {
    expect(bestFunction({ summary: ', ,' }, [makeFunction({ keywords: ' , ,\n' })])).toBeUndefined();
  });

  it('matches nothing for a shift without texts', () => {
    expect(bestFunction({}, defaults)).toBeUndefined();
  });

  it('gives each shift its own match when one matcher sees texts again', () => {
    const matcher = functionMatcher(defaults);
    const shifts = [
      { summary: 'Nattevagt' },
      { summary: 'Kursus' },
      { summary: 'Kursus', location: 'Aftenhold' },
      { summary: 'Kursus', description: 'Heldag' },
      { summary: 'Nattevagt' },
      { summary: 'Kursus' },
      { summary: 'Kursus\nHeldag' },
    ];
    expect(shifts.map((shift) => matcher(shift))).toEqual([nattevagt, undefined, aftenvagt, dagvagt, nattevagt, undefined, dagvagt]);
  });
});

describe('classifyShift', () => {
  it.each([
    ['the function has a location', 'Afsnit 9', 'Feedsted', 'Afsnit 9'],
    ['the function has none', '', 'Feedsted', 'Feedsted'],
    ['neither has one', '', undefined, undefined],
  ])('sets the function and the location when %s', (_case, fnLocation, shiftLocation, location) => {
    startPage({ functions: [makeFunction({ id: 'dag', location: fnLocation })] });
    const shift: RosterEvent = makeShift({ summary: 'Dagvagt', location: shiftLocation });
    if (shiftLocation === undefined) delete shift.location;
    classifyShift(shift);
    expect(shift.functionId).toBe('dag');
    expect(shift.location).toBe(location);
  });

  it('leaves an unmatched shift untouched', () => {
    startPage({ functions: [makeFunction({ location: 'Afsnit 9' })] });
    const shift = makeShift({ summary: 'Kursus', location: 'Feedsted' });
    classifyShift(shift);
    expect(shift).toEqual(makeShift({ summary: 'Kursus', location: 'Feedsted' }));
  });
});

describe('manual correction', () => {
  const functions = [
    makeFunction({ id: 'dag', name: 'Dagvagt', location: 'Afsnit 4' }),
    makeFunction({ id: 'kursus', name: 'Kursus', location: '' }),
  ];

  it.each([
    ['a function with a location', 'dag', { functionId: 'dag', location: 'Afsnit 4' }],
    ['a function without one', 'kursus', { functionId: 'kursus', location: '' }],
    ['the empty choice', '', { location: '' }],
  ])('chooses %s', (_case, id, patch) => {
    expect(manualChoice(functions, id)).toEqual(patch);
  });

  it('patches every shift with the uid, drops functionId on the empty choice, and stores', () => {
    const { storage, root } = startPage({
      functions,
      activeTab: 'import',
      events: [
        makeShift({ uid: 'a', functionId: 'dag', location: 'Afsnit 4' }),
        makeShift({ uid: 'b', functionId: 'dag', location: 'Afsnit 4' }),
        makeShift({ uid: 'a', dtstart: '2024-03-05 07:00:00', functionId: 'dag', location: 'Feedsted' }),
      ],
    });
    root.querySelector('main')?.setAttribute('data-old', '1');
    setShiftFunction('a', manualChoice(functions, ''));
    const stored = storage.stored().events as RosterEvent[];
    expect(stored.map((shift) => [shift.uid, shift.functionId, shift.location])).toEqual([
      ['a', undefined, ''],
      ['b', 'dag', 'Afsnit 4'],
      ['a', undefined, ''],
    ]);
    expect('functionId' in getState().events[0]).toBe(false);
    expect(stored[0].importStatus).toBe('new');
    expect(root.querySelector('main')?.hasAttribute('data-old')).toBe(false);
  });

  it('stores and re-renders when no shift carries the uid', () => {
    const { storage } = startPage({ functions, events: [makeShift({ uid: 'a' })] });
    storage.items.delete(STATE_KEY);
    setShiftFunction('fri-2024-03-05', manualChoice(functions, 'dag'));
    expect(storage.stored().events).toEqual([makeShift({ uid: 'a' })]);
  });
});
