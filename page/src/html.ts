import { toText } from './values';

/** Escapes a value for element content and double-quoted attribute values. */
export function escapeHtml(value: unknown): string {
  return toText(value)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

/** The attribute that ticks a check box, for a flag that is exactly true. */
export function checkedIf(flag: unknown): string {
  return flag === true ? ' checked' : '';
}
