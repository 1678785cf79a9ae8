import { afterEach, describe, expect, it, vi } from 'vitest';
import { clockToMinutes, isValidDate, localInstant, nextDay } from '../src/dates';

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
  ])('reads %j as %d minutes', (text, minutes) => {
    expect(clockToMinutes(text)).toBe(minutes);
  });

  it.each(['', '0830', 'ab:30', '08:3o', '08h30'])('gives not-a-number for %j', (text) => {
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
