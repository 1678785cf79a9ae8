import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  addDays,
  addToDateTime,
  clockToMinutes,
  dateOfDayNumber,
  dayNumber,
  daysBetween,
  isValidDate,
  localInstant,
  nextDay,
} from '../src/dates';

afterEach(() => {
  vi.unstubAllEnvs();
});

describe('clockToMinutes', () => {
  it.each([
    ['08:30:00', 510],
    ['24:00:00', 1440],
    ['00:00', 0],
    ['7:05', 425],
    [' 08 : 30 ', 510],
    [':30', 30],
    ['08:', 480],
    ['08:30:xx', 510],
    ['08:30:', 510],
    ['08:305', 785],
    ['99:99', 6039],
  ])('reads %j as %d minutes', (text, minutes) => {
    expect(clockToMinutes(text)).toBe(minutes);
  });

  it.each(['', '0830', 'ab:30', '08:3o', '08h30', '08:30x', '08:30 x', '٠٨:٣٠'])('gives not-a-number for %j', (text) => {
    expect(clockToMinutes(text)).toBeNaN();
  });
});

describe('isValidDate', () => {
  it.each([
    ['2024-03-04', true],
    ['2024-13-45', true],
    ['2024-1-5', false],
    ['', false],
    ['2024-03-04 ', false],
    [' 2024-03-04', false],
    ['2024-03-04T00', false],
    ['2024/03/04', false],
    [undefined, false],
    [20240304, false],
  ])('%j gives %s', (text, valid) => {
    expect(isValidDate(text)).toBe(valid);
  });
});

describe('nextDay', () => {
  it.each([
    ['2024-02-28', '2024-02-29'],
    ['2023-02-28', '2023-03-01'],
    ['2024-12-31', '2025-01-01'],
    ['2024-02-30', '2024-03-02'],
    ['2024-13-01', '2025-01-02'],
    ['2024-03-30', '2024-03-31'],
    ['2024-03-31', '2024-04-01'],
    ['2024-10-27', '2024-10-28'],
    ['0099-12-31', '0100-01-01'],
    ['', ''],
    ['2024-3-1', ''],
  ])('%j is followed by %j', (text, following) => {
    expect(nextDay(text)).toBe(following);
  });

  // São Paulo moved its clocks at midnight, so that midnight never happened there.
  it.each(['Europe/Copenhagen', 'America/Sao_Paulo'])(
    'adds a calendar day across clock changes in %s',
    (zone) => {
      vi.stubEnv('TZ', zone);
      expect(nextDay('2024-03-30')).toBe('2024-03-31');
      expect(nextDay('2024-10-26')).toBe('2024-10-27');
      expect(nextDay('2018-11-03')).toBe('2018-11-04');
      expect(nextDay('2018-11-04')).toBe('2018-11-05');
    },
  );
});

describe('day numbers', () => {
  it.each([
    [1970, 1, 1, 0],
    [1969, 12, 31, -1],
    [2000, 3, 1, 11_017],
    [2024, 2, 29, 19_782],
    [2024, 3, 1, 19_783],
    [2023, 3, 1, 19_417],
    [2024, 12, 31, 20_088],
    [2025, 1, 1, 20_089],
    [1, 1, 1, -719_162],
    [99, 12, 31, -683_004],
    [0, 3, 1, -719_468],
    [9999, 12, 31, 2_932_896],
  ])('%d-%d-%d is day %d, and back', (year, month, day, number) => {
    expect(dayNumber(year, month, day)).toBe(number);
    expect(dateOfDayNumber(number)).toEqual({ year, month, day });
  });

  it.each([
    ['month 13 is January of the next year', [2024, 13, 1], [2025, 1, 1]],
    ['month 0 is December of the year before', [2024, 0, 15], [2023, 12, 15]],
    ['month 25 is two years on', [2024, 25, 1], [2026, 1, 1]],
    ['day 0 is the last of the month before', [2024, 3, 0], [2024, 2, 29]],
    ['day 0 of January is New Year\'s Eve', [2024, 1, 0], [2023, 12, 31]],
    ['February 29 of a common year is March 1', [2023, 2, 29], [2023, 3, 1]],
    ['February 29 of 1900 is March 1', [1900, 2, 29], [1900, 3, 1]],
    ['February 29 of 2000 exists', [2000, 2, 29], [2000, 2, 29]],
    ['day 45 of month 13', [2024, 13, 45], [2025, 2, 14]],
    ['day 99 of month 99', [2024, 99, 99], [2032, 6, 7]],
    ['year 0 month 0 is December of year -1', [0, 0, 1], [-1, 12, 1]],
    ['years below 100 stay as written', [50, 2, 29], [50, 3, 1]],
    ['year 4 is a leap year', [4, 2, 29], [4, 2, 29]],
  ])('%s', (_case, [year, month, day], expected) => {
    const [y, m, d] = expected;
    expect(dateOfDayNumber(dayNumber(year, month, day))).toEqual({ year: y, month: m, day: d });
  });

  it('agrees with Date on every day from year 0 to 2100', () => {
    const differing: number[] = [];
    for (let number = dayNumber(0, 1, 1); number <= dayNumber(2100, 12, 31); number += 1) {
      const date = new Date(number * 86_400_000);
      const expected = { year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, day: date.getUTCDate() };
      const { year, month, day } = dateOfDayNumber(number);
      if (year !== expected.year || month !== expected.month || day !== expected.day) differing.push(number);
      if (dayNumber(year, month, day) !== number) differing.push(number);
    }
    expect(differing).toEqual([]);
  });
});

describe('addDays and daysBetween', () => {
  it.each([
    ['2024-02-28', 1, '2024-02-29'],
    ['2024-02-28', 2, '2024-03-01'],
    ['2024-12-31', 1, '2025-01-01'],
    ['2025-01-01', -1, '2024-12-31'],
    ['2024-01-01', 366, '2025-01-01'],
    ['2024-13-01', 0, '2025-01-01'],
    ['2024-03-00', 0, '2024-02-29'],
    ['0000-00-01', 0, '00-1-12-01'],
    ['0099-12-31', 1, '0100-01-01'],
    ['0050-02-28', 1, '0050-03-01'],
    ['9999-12-31', 1, '10000-01-01'],
    ['2024-3-1', 1, ''],
    ['', 1, ''],
  ])('%j plus %d days is %j', (text, days, expected) => {
    expect(addDays(text, days)).toBe(expected);
  });

  it.each([
    ['2024-03-04', '2024-03-04', 0],
    ['2024-03-04', '2024-03-06', 2],
    ['2024-03-06', '2024-03-04', -2],
    ['2024-02-28', '2024-03-01', 2],
    ['2023-02-28', '2023-03-01', 1],
    ['2024-12-31', '2025-01-01', 1],
    ['2024-02-30', '2024-03-01', 0],
    ['0099-12-31', '0100-01-01', 1],
    ['2024-03-04', '', Number.NaN],
    ['2024-03-04', '2024-03-04 07:00:00', Number.NaN],
  ])('from %j to %j is %d days', (from, to, days) => {
    expect(daysBetween(from, to)).toBe(days);
  });
});

describe('addToDateTime', () => {
  it.each([
    ['2024-03-04 07:00:00', 0, 8 * 3600, '2024-03-04 15:00:00'],
    ['2024-03-04 22:00:00', 0, 8 * 3600, '2024-03-05 06:00:00'],
    ['2024-03-04 00:00:00', 1, 0, '2024-03-05 00:00:00'],
    ['2024-02-28 23:59:59', 0, 1, '2024-02-29 00:00:00'],
    ['2024-12-31 12:00:00', 7, 90_061, '2025-01-08 13:01:01'],
    ['2024-13-45 25:61:61', 0, 0, '2025-02-15 02:02:01'],
    ['0099-12-31 23:00:00', 0, 3600, '0100-01-01 00:00:00'],
    ['9999-12-31 23:00:00', 0, 3600, undefined],
    ['2024-03-04 07:00:00', Number.POSITIVE_INFINITY, 0, undefined],
    ['2024-03-04 07:00', 0, 0, undefined],
  ])('%j on by %d days and %d seconds is %j', (text, days, seconds, expected) => {
    expect(addToDateTime(text, days, seconds)).toBe(expected);
  });
});

describe('localInstant', () => {
  it.each([
    ['2024-01-15 08:00:00', '2024-01-15T07:00:00.000Z'],
    ['2024-07-15 08:00:00', '2024-07-15T06:00:00.000Z'],
    ['2024-02-30 24:00:00', '2024-03-01T23:00:00.000Z'],
  ])('reads %j in the local zone as %s', (text, instant) => {
    vi.stubEnv('TZ', 'Europe/Copenhagen');
    expect(new Date(localInstant(text)).toISOString()).toBe(instant);
  });

  it.each(['', '2024-01-15', '2024-01-15T08:00:00', '2024-01-15 08:00', ' 2024-01-15 08:00:00', 20240115, undefined])(
    'gives not-a-number for %j',
    (text) => {
      expect(localInstant(text)).toBeNaN();
    },
  );
});
