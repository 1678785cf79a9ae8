// @vitest-environment node
/// <reference types="node" />
// The exported file must read back in other calendar libraries with the same UTC times.
const savedZone = process.env.TZ;
process.env.TZ = 'Europe/Copenhagen';

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import ICAL from 'ical.js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { writeCalendar } from '../src/icsWriter';
import { initStore } from '../src/store';
import { MemoryStorage } from './support';

interface ReadEvent {
  uid: string;
  start: string;
  end: string;
  stamp: string;
  summary: string;
  description: string;
  categories: string[];
  alarms: number[];
}

const FREE_TEXT = 'Byttes via Karvolt; spørg afdelingen.';
const EXPECTED: ReadEvent[] = [
  {
    uid: 'karvolt-1001',
    start: '2024-03-29T06:00:00Z',
    end: '2024-03-29T14:00:00Z',
    summary: 'Dagvagt',
    description: `Vagt 07:00-15:00\nÆndret 2024-03-20 09:15\n\n${FREE_TEXT}`,
    alarms: [-30],
  },
  { uid: 'karvolt-1002', start: '2024-03-30T21:00:00Z', end: '2024-03-31T05:00:00Z', summary: 'Nattevagt', description: `Nattevagt\n\n${FREE_TEXT}`, alarms: [] },
  { uid: 'fri-2024-03-31', start: '2024-03-31T06:00:00Z', end: '2024-03-31T14:00:00Z', summary: 'Fri', description: '', alarms: [] },
  { uid: 'karvolt-1003-split-1', start: '2024-04-01T05:00:00Z', end: '2024-04-01T09:00:00Z', summary: 'Formiddag', description: `Delt\n\n${FREE_TEXT}`, alarms: [-1.5] },
  { uid: 'karvolt-1003-split-2', start: '2024-04-01T09:00:00Z', end: '2024-04-01T13:00:00Z', summary: 'Rådighed', description: `Delt\n\n${FREE_TEXT}`, alarms: [] },
  { uid: 'fri-2024-04-02', start: '2024-04-02T06:00:00Z', end: '2024-04-02T14:00:00Z', summary: 'Fri', description: '', alarms: [] },
  { uid: 'karvolt-1005', start: '2024-04-03T11:00:00Z', end: '2024-04-03T12:30:00Z', summary: 'Møde, personale', description: `Møde, personale\n\n${FREE_TEXT}`, alarms: [] },
].map((event) => ({
  ...event,
  stamp: '2024-01-15T07:00:00Z',
  categories: event.uid.startsWith('fri-') ? ['Fri'] : ['Arbejde, vagter'],
}));

const READ_WITH_PYTHON = `
import datetime, json, sys
lib, path = sys.argv[1], sys.argv[2]
data = open(path, 'rb').read()
out = {'errors': [], 'events': []}
iso = lambda dt: dt.astimezone(datetime.timezone.utc).strftime('%Y-%m-%dT%H:%M:%SZ')
minutes = lambda delta: delta.total_seconds() / 60
if lib == 'icalendar':
    import icalendar
    cal = icalendar.Calendar.from_ical(data)
    for comp in cal.walk():
        out['errors'] += [str(error) for error in comp.errors]
    for ev in cal.walk('VEVENT'):
        out['events'].append({'uid': str(ev['UID']), 'start': iso(ev.decoded('DTSTART')), 'end': iso(ev.decoded('DTEND')),
            'stamp': iso(ev.decoded('DTSTAMP')), 'summary': str(ev['SUMMARY']), 'description': str(ev.get('DESCRIPTION', '')),
            # icalendar 4 splits categories at escaped commas too, so rejoin its pieces.
            'categories': [','.join(str(cat) for cat in ev['CATEGORIES'].cats)],
            'alarms': [minutes(alarm.decoded('TRIGGER')) for alarm in ev.walk('VALARM')]})
else:
    import vobject
    cal = vobject.readOne(data.decode('utf-8'), validate=True)
    for ev in cal.vevent_list:
        out['events'].append({'uid': ev.uid.value, 'start': iso(ev.dtstart.value), 'end': iso(ev.dtend.value),
            'stamp': iso(ev.dtstamp.value), 'summary': ev.summary.value,
            'description': ev.description.value if hasattr(ev, 'description') else '',
            'categories': ev.categories.value,
            'alarms': [minutes(alarm.trigger.value) for alarm in ev.contents.get('valarm', [])]})
print(json.dumps(out))
`;

let folder = '';
let icsPath = '';

beforeAll(() => {
  const storage = new MemoryStorage();
  storage.setItem('tarvesk-lindvor-state-v4', readFileSync(join(__dirname, 'fixtures', 'export-state.json'), 'utf8'));
  initStore(storage, () => {});
  folder = mkdtempSync(join(tmpdir(), 'lindvor-interop-'));
  icsPath = join(folder, 'lindvor.ics');
  writeFileSync(icsPath, new TextEncoder().encode(writeCalendar(new Date(Date.UTC(2024, 0, 15, 7)))));
});

afterAll(() => {
  rmSync(folder, { recursive: true, force: true });
  process.env.TZ = savedZone;
});

describe('exported calendar read by other libraries', () => {
  it.each(['icalendar', 'vobject'])('python %s reads every event with its UTC times', (library) => {
    const output = execFileSync('/usr/bin/python3', ['-c', READ_WITH_PYTHON, library, icsPath], {
      encoding: 'utf8',
      env: { ...process.env, PYTHONIOENCODING: 'utf-8' },
    });
    const { errors, events } = JSON.parse(output) as { errors: string[]; events: ReadEvent[] };
    expect(errors).toEqual([]);
    expect(events).toEqual(EXPECTED);
  });

  it('ical.js reads every event with its UTC times', () => {
    const calendar = new ICAL.Component(ICAL.parse(readFileSync(icsPath, 'utf8')));
    expect(calendar.getFirstPropertyValue('prodid')).toBe('-//Tarvesk Lindvor//DA');
    const utc = (name: string, component: ICAL.Component) =>
      (component.getFirstPropertyValue(name) as ICAL.Time).toJSDate().toISOString().replace('.000Z', 'Z');
    const events = calendar.getAllSubcomponents('vevent').map((event) => ({
      uid: event.getFirstPropertyValue('uid'),
      start: utc('dtstart', event),
      end: utc('dtend', event),
      stamp: utc('dtstamp', event),
      summary: event.getFirstPropertyValue('summary'),
      description: event.getFirstPropertyValue('description') ?? '',
      categories: event.getFirstProperty('categories')?.getValues(),
      alarms: event
        .getAllSubcomponents('valarm')
        .map((alarm) => (alarm.getFirstPropertyValue('trigger') as ICAL.Duration).toSeconds() / 60),
    }));
    expect(events).toEqual(EXPECTED);
  });
});
