/// <reference types="node" />
const savedZone = process.env.TZ;
process.env.TZ = 'Europe/Copenhagen';

import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { exportCalendar } from '../src/exportActions';
import { updateState } from '../src/store';
import { fakeBridge, loadStoredState, makeShift } from './support';

afterAll(() => {
  process.env.TZ = savedZone;
});

// 00:30 on 1 March in Copenhagen is still 29 February in UTC.
const clock = () => new Date(2024, 2, 1, 0, 30, 0);

interface Written {
  path: string;
  bytes: Uint8Array;
}

/** A host that answers the save dialog with `answer` and records every write. */
function fakeHost(answer: () => unknown) {
  const writes: Written[] = [];
  const invoke = fakeBridge((command, args, options) => {
    if (command === 'plugin:dialog|save') return answer();
    if (command === 'plugin:fs|write_text_file') {
      const { headers } = options as { headers: { path: string } };
      writes.push({ path: decodeURIComponent(headers.path), bytes: args as Uint8Array });
      return null;
    }
    throw new Error(`unexpected command ${command}`);
  });
  return { invoke, writes };
}

let alert: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
  loadStoredState({ functions: [], events: [makeShift({ uid: 'v1', summary: 'Dagvagt æøå' })] });
});
afterEach(() => vi.restoreAllMocks());

describe('exportCalendar', () => {
  it('proposes the UTC date as the file name with one ICS filter', async () => {
    const { invoke } = fakeHost(() => null);
    await exportCalendar(clock);
    expect(invoke).toHaveBeenCalledWith('plugin:dialog|save', {
      options: { defaultPath: 'lindvor-2024-02-29.ics', filters: [{ name: 'ICS', extensions: ['ics'] }] },
    }, undefined);
  });

  it('writes UTF-8 without a byte-order mark to the chosen path, then reports it', async () => {
    const { writes } = fakeHost(() => '/tmp/ud/vagter.ics');
    await exportCalendar(clock);
    expect(writes).toHaveLength(1);
    expect(writes[0].path).toBe('/tmp/ud/vagter.ics');
    const { bytes } = writes[0];
    expect([...bytes.slice(0, 3)]).not.toEqual([0xef, 0xbb, 0xbf]);
    const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    expect(text.startsWith('BEGIN:VCALENDAR\r\n')).toBe(true);
    expect(text).toContain('SUMMARY:Dagvagt æøå\r\n');
    expect(text).toContain('DTSTAMP:20240229T233000Z\r\n');
    expect(alert).toHaveBeenCalledWith('ICS-filen er gemt.');
  });

  it.each([null, ''])('does nothing more when the dialog answers %j', async (answer) => {
    const { invoke, writes } = fakeHost(() => answer);
    await exportCalendar(clock);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(writes).toEqual([]);
    expect(alert).not.toHaveBeenCalled();
  });

  it('builds the calendar from the state at the time of the answer', async () => {
    const { writes } = fakeHost(() => {
      updateState({ events: [makeShift({ uid: 'later' })] });
      return '/tmp/ud/vagter.ics';
    });
    await exportCalendar(clock);
    const text = new TextDecoder().decode(writes[0].bytes);
    expect(text).toContain('UID:later\r\n');
    expect(text).not.toContain('UID:v1');
  });

  it('still writes and reports an empty calendar when the posts cannot be computed', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    loadStoredState({ functions: [], events: [{ uid: 'x', dtstart: 5 }] as never });
    const { writes } = fakeHost(() => '/tmp/ud/vagter.ics');
    await exportCalendar(clock);
    expect(new TextDecoder().decode(writes[0].bytes)).not.toContain('BEGIN:VEVENT');
    expect(alert).toHaveBeenCalledWith('ICS-filen er gemt.');
  });

  it.each([
    ['the dialog', 'plugin:dialog|save', new Error('dialog failed'), 'dialog failed'],
    ['the write', 'plugin:fs|write_text_file', 'forbidden path: /x', 'forbidden path: /x'],
    ['the write', 'plugin:fs|write_text_file', 'Permission denied (os error 13)', 'Permission denied (os error 13)'],
  ])('shows a failure of %s and never reports success', async (_step, failing, failure, text) => {
    const invoke = fakeBridge((command) => {
      if (command === failing) throw failure;
      return command === 'plugin:dialog|save' ? '/x' : null;
    });
    await exportCalendar(clock);
    expect(alert).toHaveBeenCalledExactlyOnceWith(`Kunne ikke gemme ICS-filen: ${text}`);
    expect(invoke.mock.calls.map(([command]) => command)).toEqual(
      failing === 'plugin:dialog|save' ? [failing] : ['plugin:dialog|save', failing],
    );
  });
});
