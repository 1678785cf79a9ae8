import { describe, expect, it } from 'vitest';
import { escapeHtml } from '../src/html';

describe('escapeHtml', () => {
  it.each([
    ['<b>"Nat" & dag</b>', '&lt;b&gt;&quot;Nat&quot; &amp; dag&lt;/b&gt;'],
    ["it's", "it's"],
    ['&amp;', '&amp;amp;'],
    [42, '42'],
    [null, ''],
    [undefined, ''],
  ])('escapes %j as %j', (value, escaped) => {
    expect(escapeHtml(value)).toBe(escaped);
  });

  it('keeps hostile text inert in content and in a double-quoted attribute', () => {
    const hostile = '"><img src=x onerror=alert(1)><b>';
    const host = document.createElement('div');
    host.innerHTML = `<input value="${escapeHtml(hostile)}"><p>${escapeHtml(hostile)}</p>`;
    expect(host.querySelector('img')).toBeNull();
    expect(host.querySelector('b')).toBeNull();
    expect(host.querySelector('input')?.value).toBe(hostile);
    expect(host.querySelector('p')?.textContent).toBe(hostile);
  });
});
