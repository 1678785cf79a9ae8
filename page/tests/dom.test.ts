import { describe, expect, it } from 'vitest';
import { patchChangedRows, type KeyedRow } from '../src/dom';

/** Rows named by "key" or "key=text"; the text is the key's unless given. */
const rowsOf = (spec: string): KeyedRow[] =>
  spec
    .split(' ')
    .filter(Boolean)
    .map((item) => {
      const [key, text = key] = item.split('=');
      return { key, markup: `<tr data-key="${key}"><td>${text}</td></tr>` };
    });

function tableOf(rows: readonly KeyedRow[]): HTMLTableSectionElement {
  const table = document.createElement('table');
  table.innerHTML = `<tbody>${rows.map((row) => row.markup).join('')}</tbody>`;
  return table.tBodies[0];
}

const shownText = (body: HTMLTableSectionElement) => [...body.rows].map((row) => `${row.dataset.key}=${row.textContent}`).join(' ');

describe('patchChangedRows', () => {
  it.each([
    ['a row moved to the end', 'a b c d', 'b c d a'],
    ['a row moved to the start', 'a b c d', 'd a b c'],
    ['two rows swapped', 'a b c d', 'a c b d'],
    ['a row split into two after another', 's t u', 't s s2 u'],
    ['a row added in the middle', 'a b c', 'a x b c'],
    ['a row removed from the middle', 'a b c d', 'a c d'],
    ['rows added and removed around one that changed', 'a b c d e', 'x b=B2 y e'],
    ['rows with the same text under other keys', 'a=x b=x c=x', 'b=x c=x a=x'],
    ['every row replaced', 'a b', 'c d e'],
    ['all rows removed', 'a b c', ''],
    ['rows into an empty table', '', 'a b'],
  ])('shows the rows of the next list after %s, keeping each key on its element', (_case, before, after) => {
    const shown = rowsOf(before);
    const next = rowsOf(after);
    const body = tableOf(shown);
    const elementOf = new Map([...body.rows].map((row) => [row.dataset.key, row]));
    patchChangedRows(body, shown, next);
    expect(shownText(body)).toBe(shownText(tableOf(next)));
    const keptKeys = next.map(({ key }) => key).filter((key) => elementOf.has(key));
    expect(keptKeys.map((key) => [...body.rows].find((row) => row.dataset.key === key))).toEqual(keptKeys.map((key) => elementOf.get(key)));
  });

  it('makes a row anew when asked to, even where its markup is the same', () => {
    const rows = rowsOf('a b c');
    const body = tableOf(rows);
    const [first, second, third] = body.rows;
    patchChangedRows(body, rows, rows, new Set([second]));
    expect(shownText(body)).toBe('a=a b=b c=c');
    expect([body.rows[0], body.rows[2]]).toEqual([first, third]);
    expect(body.rows[1]).not.toBe(second);
    expect(second.isConnected).toBe(false);
  });
});

describe('patchChangedRows with rows held back', () => {
  it.each([
    ['new rows at the end past the first two', 'a b', 'a b c d e', 2, 'a b', ['c', 'd', 'e']],
    ['a table replaced whole', 'a b c', 'x y z w', 2, 'x y', ['z', 'w']],
    ['new rows within the first ones', 'a', 'a b c', 5, 'a b c', []],
    ['new rows before a kept row', 'a z', 'a b c d z', 2, 'a b c d z', []],
    ['a kept row among the new ones at the end', 'a m', 'a b m c d', 1, 'a b m', ['c', 'd']],
  ])('makes only the rows before the held-back end: %s', (_case, before, after, holdFrom, shownAfter, held) => {
    const shown = rowsOf(before);
    const body = tableOf(shown);
    const heldMarkup = patchChangedRows(body, shown, rowsOf(after), new Set(), holdFrom);
    expect([...body.rows].map((row) => row.dataset.key).join(' ')).toBe(shownAfter);
    expect(heldMarkup).toEqual(rowsOf(held.join(' ')).map(({ markup }) => markup));
  });
});
