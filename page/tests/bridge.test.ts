import { describe, expect, it } from 'vitest';
import { invokeHost, readTextFile, showOpenDialog, showSaveDialog, writeTextFile } from '../src/bridge';
import { fakeBridge } from './support';

describe('invokeHost', () => {
  it('hands command, arguments and options to the bridge unchanged', async () => {
    const invoke = fakeBridge(() => 'svar');
    await expect(invokeHost('fetch_ics', { url: 'x' })).resolves.toBe('svar');
    expect(invoke).toHaveBeenCalledWith('fetch_ics', { url: 'x' }, undefined);
    await invokeHost('cmd');
    expect(invoke).toHaveBeenLastCalledWith('cmd', {}, undefined);
  });

  it('passes a rejection text through', async () => {
    fakeBridge(() => {
      throw 'forbidden path: /etc/passwd';
    });
    await expect(invokeHost('plugin:fs|read_text_file')).rejects.toBe('forbidden path: /etc/passwd');
  });
});

describe('dialogs', () => {
  it('freezes the options and wraps them under `options`', async () => {
    const invoke = fakeBridge(() => null);
    const options = { multiple: false, filters: [{ name: 'ICS', extensions: ['ics', 'txt'] }] };
    await expect(showOpenDialog(options)).resolves.toBeNull();
    const [command, args] = invoke.mock.calls[0];
    expect(command).toBe('plugin:dialog|open');
    expect((args as { options: object }).options).toBe(options);
    expect(Object.isFrozen(options)).toBe(true);
    await showSaveDialog({ defaultPath: 'lindvor-2024-03-01.ics' });
    expect(invoke.mock.calls[1][0]).toBe('plugin:dialog|save');
  });
});

describe('readTextFile', () => {
  const bytes = (...values: number[]) => values;

  it.each([
    ['drops a leading byte-order mark', bytes(0xef, 0xbb, 0xbf, 0x41), 'A'],
    ['turns invalid bytes into U+FFFD', bytes(0x61, 0xe6, 0x62), 'a\ufffdb'],
    ['reads an empty file as the empty text', bytes(), ''],
    ['decodes Danish letters', bytes(0xc3, 0xa6, 0xc3, 0xb8, 0xc3, 0xa5), 'æøå'],
  ])('%s', async (_case, answer, text) => {
    fakeBridge(() => answer);
    await expect(readTextFile('/tmp/x.ics')).resolves.toBe(text);
  });

  it('accepts a byte buffer answer', async () => {
    fakeBridge(() => new TextEncoder().encode('vagt').buffer);
    await expect(readTextFile('/tmp/x.ics')).resolves.toBe('vagt');
  });

  it('sends the path and no options when none are given', async () => {
    const invoke = fakeBridge(() => []);
    await readTextFile(new URL('file:///tmp/a%20b.ics'));
    expect(invoke).toHaveBeenCalledWith('plugin:fs|read_text_file', { path: 'file:///tmp/a%20b.ics' }, undefined);
  });

  it('refuses a URL that is not a file URL before any call', async () => {
    const invoke = fakeBridge(() => []);
    await expect(readTextFile(new URL('https://example.test/x.ics'))).rejects.toThrow(
      new TypeError('Must be a file URL.'),
    );
    await expect(writeTextFile(new URL('http://x.test/'), 'x')).rejects.toThrow('Must be a file URL.');
    expect(invoke).not.toHaveBeenCalled();
  });
});

describe('writeTextFile', () => {
  it('sends UTF-8 bytes as the body and the percent-encoded path as a header', async () => {
    const invoke = fakeBridge(() => null);
    await writeTextFile('/home/bo/Mine filer/lindvor æ#.ics', 'Fri æ');
    const [command, body, options] = invoke.mock.calls[0];
    expect(command).toBe('plugin:fs|write_text_file');
    expect([...(body as Uint8Array)]).toEqual([...new TextEncoder().encode('Fri æ')]);
    expect(options).toEqual({ headers: { path: encodeURIComponent('/home/bo/Mine filer/lindvor æ#.ics') } });
  });
});
