// The iCalendar text of the export: a fixed RFC 5545 subset for Outlook and
// other calendar programs, all times in UTC, lines never folded.

import { localInstant, zeroPad } from './dates';
import { buildExportPosts, exportCategoryOf, exportDescription, firstNonEmpty } from './exportPosts';
import type { ExportPost } from './types';
import { isMissing, numericValue, textForm, toText } from './values';

const CRLF = '\r\n';

/**
 * TEXT escape: the backslash goes first so the added ones are not doubled. A
 * carriage return would end the content line for readers (and let a text add
 * properties of its own), so it counts as a line break.
 */
export function escapeText(value: unknown): string {
  if (isMissing(value)) return '';
  return textForm(value)
    .replace(/\\/g, '\\\\')
    .replace(/\r\n?|\n/g, '\\n')
    .replace(/,/g, '\\,')
    .replace(/;/g, '\\;');
}

// A stamp must stay within four-digit years, whatever a carried-over text reaches.
const FIRST_MOMENT = Date.parse('0000-01-01T00:00:00Z');
const LAST_MOMENT = Date.parse('9999-12-31T23:59:59Z');

/** The instant a stamp is written for; a text not of the local date-time form reads as the Unix epoch. */
function stampMoment(localDateTime: unknown): number {
  const instant = localInstant(localDateTime);
  return Number.isNaN(instant) ? 0 : Math.min(Math.max(instant, FIRST_MOMENT), LAST_MOMENT);
}

function utcStamp(moment: number): string {
  const date = new Date(moment);
  return (
    `${zeroPad(date.getUTCFullYear(), 4)}${zeroPad(date.getUTCMonth() + 1)}${zeroPad(date.getUTCDate())}` +
    `T${zeroPad(date.getUTCHours())}${zeroPad(date.getUTCMinutes())}${zeroPad(date.getUTCSeconds())}Z`
  );
}

/** The colon and UTC stamp that follow DTSTART, DTEND or LAST-MODIFIED. */
export function toUtcStamp(localDateTime: unknown): string {
  return `:${utcStamp(stampMoment(localDateTime))}`;
}

interface BusyLines {
  transp: string;
  tentative: boolean;
  outlook: string;
}

const BUSY_LINES: Record<string, BusyLines> = {
  OPAQUE: { transp: 'OPAQUE', tentative: false, outlook: 'BUSY' },
  TRANSPARENT: { transp: 'TRANSPARENT', tentative: false, outlook: 'FREE' },
  OOF: { transp: 'OPAQUE', tentative: false, outlook: 'OOF' },
  TENTATIVE: { transp: 'OPAQUE', tentative: true, outlook: 'TENTATIVE' },
};

/** Compared exactly, with case; anything else is busy. */
function busyLines(status: unknown): BusyLines {
  const code = typeof status === 'string' ? status : '';
  return Object.hasOwn(BUSY_LINES, code) ? BUSY_LINES[code] : BUSY_LINES.OPAQUE;
}

/**
 * The reminder lead as an iCalendar duration; anything unusable is 0 minutes.
 * Durations take whole numbers only, and readers reject the whole file over a
 * fraction, so a fractional lead is written in whole seconds.
 */
function triggerDuration(value: unknown): string {
  const minutes = numericValue(value);
  const lead = Number.isFinite(minutes) && minutes > 0 ? minutes : 0;
  return Number.isInteger(lead) ? `${lead}M` : `${Math.round(lead * 60)}S`;
}

function alarmLines(post: ExportPost): string[] {
  if (!post.exportAlarmEnabled) return [];
  return [
    'BEGIN:VALARM',
    `ACTION:${textForm(post.exportAlarmAction ?? '')}`,
    `TRIGGER:-PT${triggerDuration(post.exportAlarmMinutes)}`,
    `DESCRIPTION:${escapeText(post.exportSummary)}`,
    'END:VALARM',
  ];
}

/** One VEVENT; `exportedAt` is the DTSTAMP every entry of one file shares. */
export function writeEvent(post: ExportPost, exportedAt: Date): string {
  const busy = busyLines(post.exportBusyStatus);
  const location = escapeText(post.exportLocation);
  const description = exportDescription(post);
  const changed = firstNonEmpty(post.lastChanged, post.lastModified);
  const lines = [
    'BEGIN:VEVENT',
    `UID:${escapeText(post.exportUid)}`,
    `DTSTAMP:${utcStamp(exportedAt.getTime())}`,
    `SUMMARY:${escapeText(post.exportSummary)}`,
    `TRANSP:${busy.transp}`,
    ...(busy.tentative ? ['STATUS:TENTATIVE'] : []),
    `X-MICROSOFT-CDO-BUSYSTATUS:${busy.outlook}`,
    ...(location === '' ? [] : [`LOCATION:${location}`]),
    ...(description === '' ? [] : [`DESCRIPTION:${escapeText(description)}`]),
    `DTSTART${toUtcStamp(post.dtstart)}`,
    `DTEND${toUtcStamp(post.dtend)}`,
    `CATEGORIES:${escapeText(exportCategoryOf(post))}`,
    ...(changed === '' ? [] : [`LAST-MODIFIED${toUtcStamp(changed)}`]),
    ...alarmLines(post),
    'END:VEVENT',
  ];
  return lines.map((line) => line + CRLF).join('');
}

const CALENDAR_HEAD = ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Tarvesk Lindvor//DA', 'CALSCALE:GREGORIAN', 'METHOD:PUBLISH'];

/**
 * Gives every entry of one file its own UID: calendar programs keep only one
 * entry per UID, and a feed may repeat one (changed occurrences of a series, a
 * repeated END). The first keeps its UID and later ones get "-2", "-3" and so on,
 * in file order, so the same data always gets the same UIDs.
 */
class UidClaims {
  private readonly claimed = new Set<string>();
  private readonly lastSuffix = new Map<string, number>();

  claim(uid: string): string {
    let unique = uid;
    let suffix = this.lastSuffix.get(uid) ?? 1;
    while (this.claimed.has(unique)) {
      suffix += 1;
      unique = `${uid}-${suffix}`;
    }
    this.lastSuffix.set(uid, suffix);
    this.claimed.add(unique);
    return unique;
  }
}

/** The whole calendar for the export posts of the current state. */
export function writeCalendar(exportedAt: Date): string {
  const uids = new UidClaims();
  const events = buildExportPosts()
    .map((post) => writeEvent({ ...post, exportUid: uids.claim(toText(post.exportUid)) }, exportedAt))
    .join('');
  return CALENDAR_HEAD.map((line) => line + CRLF).join('') + events + 'END:VCALENDAR' + CRLF;
}
