import { toText } from './values';

const SPECIAL = /[&<>"]/;

/** Escapes a value for element content and double-quoted attribute values. */
export function escapeHtml(value: unknown): string {
  const text = toText(value);
  // Most texts hold none of the four; one test spares them four passes.
  if (!SPECIAL.test(text)) return text;
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

/** The attribute that ticks a check box, for a flag that is exactly true. */
export function checkedIf(flag: unknown): string {
  return flag === true ? ' checked' : '';
}
