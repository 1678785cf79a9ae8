import { describe, expect, it } from 'vitest';
import {
  asPlainObject,
  isBlank,
  isWhiteSpaceAt,
  normalizeClock,
  normalizeKeywords,
  numericValue,
  toAlarmAction,
  toBusyStatus,
  toFlag,
  toText,
  trimWhiteSpace,
  WHITE_SPACE,
} from '../src/values';

describe('value tests', () => {
  it.each([
    [undefined, true],
    [null, true],
    [false, true],
    [0, true],
    ['', true],
    [true, false],
    [-1, false],
    ['0', false],
    ['false', false],
    [' ', false],
    [[], false],
    [{}, false],
  ])('isBlank(%j) is %s', (value, blank) => {
    expect(isBlank(value)).toBe(blank);
  });

  it('trims exactly the page white-space set', () => {
    const white = '\t\n\v\f\r \u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000\ufeff';
    expect(trimWhiteSpace(`${white}ord${white}`)).toBe('ord');
    expect(trimWhiteSpace('\u200bord\u200b')).toBe('\u200bord\u200b');
    expect(trimWhiteSpace('\u0085ord')).toBe('\u0085ord');
  });

  it.each([
    ['', ''],
    ['   ', ''],
    ['a', 'a'],
    [' a  b\u3000 c ', 'a  b\u3000 c'],
    [`x${' '.repeat(160_000)}y`, `x${' '.repeat(160_000)}y`],
    [`${'\u00a0'.repeat(3)}x${' \t'.repeat(50_000)}`, 'x'],
  ])('trims %#: only the ends, inner runs stay', (text, trimmed) => {
    expect(trimWhiteSpace(text)).toBe(trimmed);
  });

  it('judges every character of the plane as the white-space class does', () => {
    const differing: number[] = [];
    for (let code = 0; code <= 0xffff; code += 1) {
      const char = String.fromCharCode(code);
      if (isWhiteSpaceAt(char, 0) !== WHITE_SPACE.test(char)) differing.push(code);
    }
    expect(differing).toEqual([]);
  });

  it.each([
    [12, '12'],
    [1.5, '1.5'],
    [0, '0'],
    [true, 'true'],
    [false, 'false'],
    ['tekst', 'tekst'],
  ])('toText(%j) gives %j', (value, text) => {
    expect(toText(value)).toBe(text);
  });

  it('toText gives the fallback only for missing values', () => {
    expect(toText(null, 'x')).toBe('x');
    expect(toText(undefined)).toBe('');
    expect(toText('', 'x')).toBe('');
  });

  it.each([
    [' 30 ', 30],
    ['', 0],
    ['  ', 0],
    ['-2.5e1', -25],
    ['.5', 0.5],
    ['abc', Number.NaN],
    ['1,5', Number.NaN],
    ['0x10', Number.NaN],
    [true, 1],
    [false, 0],
    [7, 7],
  ])('numericValue(%j) is %s', (value, number) => {
    expect(numericValue(value)).toBe(number);
  });

  it('asPlainObject accepts objects only', () => {
    const record = { a: 1 };
    expect(asPlainObject(record)).toBe(record);
    expect(asPlainObject([])).toBeUndefined();
    expect(asPlainObject(null)).toBeUndefined();
    expect(asPlainObject('x')).toBeUndefined();
  });
});

describe('toFlag', () => {
  it.each([
    [undefined, true, true],
    [null, false, false],
    ['', true, true],
    [true, false, true],
    [false, true, false],
    [0, true, false],
    [-1, false, true],
    [' ', false, true],
    ['Nej', true, false],
    [' OFF ', true, false],
    ['0', true, false],
    ['false', true, false],
    ['no', true, false],
    ['0.0', false, true],
    ['ja', false, true],
    ['yes', false, true],
    [[], false, true],
    [{}, false, true],
  ])('toFlag(%j, fallback %s) is %s', (value, fallback, flag) => {
    expect(toFlag(value, fallback)).toBe(flag);
  });
});

describe('busy status and alarm action', () => {
  it.each([
    ['oof', 'OOF'],
    ['Tentative', 'TENTATIVE'],
    ['transparent', 'TRANSPARENT'],
    [' OOF', 'OPAQUE'],
    ['busy', 'OPAQUE'],
    [undefined, 'OPAQUE'],
    [7, 'OPAQUE'],
  ])('toBusyStatus(%j) is %s', (value, status) => {
    expect(toBusyStatus(value)).toBe(status);
  });

  it.each([
    ['display', 'DISPLAY'],
    ['DISPLAY', 'DISPLAY'],
    ['AUDIO', 'EMAIL'],
    [undefined, 'EMAIL'],
    ['', 'EMAIL'],
    [' display', 'EMAIL'],
  ])('toAlarmAction(%j) is %s', (value, action) => {
    expect(toAlarmAction(value)).toBe(action);
  });
});

describe('normalizeKeywords', () => {
  it.each([
    ['dagvagt,dag', 'dagvagt, dag'],
    ['nat\nnattevagt', 'nat, nattevagt'],
    ['nat\r\nnattevagt\rdag', 'nat, nattevagt, dag'],
    [' ,, , ', ''],
    ['dag;vagt', 'dag;vagt'],
    [undefined, ''],
    [42, '42'],
  ])('normalizeKeywords(%j) is %j', (value, keywords) => {
    expect(normalizeKeywords(value)).toBe(keywords);
  });
});

describe('normalizeClock', () => {
  it.each([
    ['8:05', '08:05'],
    ['07:30:15', '07:30'],
    ['24:00', '24:00'],
    [' 9:15 ', '09:15'],
    ['99:99', '99:99'],
    ['7:3', ''],
    ['123:45', ''],
    ['8.00', ''],
    ['', ''],
    [undefined, ''],
  ])('normalizeClock(%j) is %j', (value, clock) => {
    expect(normalizeClock(value)).toBe(clock);
  });
});
