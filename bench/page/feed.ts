// Generated Karvolt-like feeds and shift lists for the page benchmarks.

import type { RosterEvent } from '../../page/src/types';

const KINDS = [
  { summary: 'Dagvagt', from: '07:00', to: '15:00', start: 'T070000', end: 'T150000' },
  { summary: 'Aftenvagt', from: '15:00', to: '23:00', start: 'T150000', end: 'T230000' },
  { summary: 'Nattevagt', from: '23:00', to: '07:00', start: 'T230000', end: 'T070000' },
  { summary: 'Kursus i brandsikkerhed', from: '09:00', to: '14:00', start: 'T090000', end: 'T140000' },
];

const pad = (value: number): string => String(value).padStart(2, '0');

function dateOf(index: number): Date {
  return new Date(Date.UTC(2024, 0, 1 + Math.floor(index / 2)));
}

const compact = (date: Date): string => `${date.getUTCFullYear()}${pad(date.getUTCMonth() + 1)}${pad(date.getUTCDate())}`;

/** An iCalendar feed of `count` entries, CR LF, with folded descriptions and reminders. */
export function generateFeed(count: number): string {
  const lines = ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Karvolt//Vagtplan//DA'];
  for (let i = 0; i < count; i += 1) {
    const kind = KINDS[i % KINDS.length];
    const day = compact(dateOf(i));
    const endDay = kind.end < kind.start ? compact(new Date(dateOf(i).getTime() + 86_400_000)) : day;
    lines.push(
      'BEGIN:VEVENT',
      `UID:karvolt-${i}@vagtplan.example`,
      'DTSTAMP:20240303T101500Z',
      `DTSTART;TZID=Europe/Copenhagen:${day}${kind.start}`,
      `DTEND;TZID=Europe/Copenhagen:${endDay}${kind.end}`,
      `SUMMARY:${kind.summary}`,
      'LOCATION:Afsnit 4\\, Hovedbygningen',
      `DESCRIPTION:${kind.summary} ${kind.from} - ${kind.to}\\nMødested: personalestuen på afsnit 4\\, husk`,
      ' kittel\\; nøglekort afhentes i receptionen (Ændret sidst: 03-02-2024 10:15:00)',
      'LAST-MODIFIED:20240203T091500Z',
      'BEGIN:VALARM',
      'ACTION:DISPLAY',
      'DESCRIPTION:Påmindelse',
      'TRIGGER:-PT60M',
      'END:VALARM',
      'END:VEVENT',
    );
  }
  lines.push('END:VCALENDAR', '');
  return lines.join('\r\n');
}

/** `count` classified shifts, one a day from 1 January 2024, rotating through the given functions. */
export function shiftsOver(count: number, functionIds: readonly string[]): RosterEvent[] {
  return Array.from({ length: count }, (_, day) => {
    const kind = KINDS[day % 3];
    const date = new Date(Date.UTC(2024, 0, 1 + day)).toISOString().slice(0, 10);
    const next = new Date(Date.UTC(2024, 0, 2 + day)).toISOString().slice(0, 10);
    return {
      uid: `karvolt-${day}`,
      summary: kind.summary,
      location: 'Afsnit 4',
      description: `${kind.summary} ${kind.from} - ${kind.to}`,
      dtstart: `${date} ${kind.from}:00`,
      dtend: `${kind.to < kind.from ? next : date} ${kind.to}:00`,
      timeFrom: `${kind.from}:00`,
      timeTo: `${kind.to}:00`,
      functionId: functionIds[day % 3],
      importStatus: 'new',
    };
  });
}

/** One classified shift per day of 2024. */
export const yearOfShifts = (functionIds: readonly string[]): RosterEvent[] => shiftsOver(366, functionIds);
