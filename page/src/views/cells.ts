import type { RosterEvent } from '../types';
import { toText } from '../values';

/** The "Tid" cell of the preview tables: hours and minutes of both times, as 08:00-16:00. */
export const timeRangeOf = (shift: RosterEvent): string =>
  `${toText(shift.timeFrom).slice(0, 5)}-${toText(shift.timeTo).slice(0, 5)}`;
