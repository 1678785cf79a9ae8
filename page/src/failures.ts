// The text an action shows after its own prefix when a step fails.

import { asPlainObject, toText } from './values';

/** The host rejects with its error text; the page's own failures carry a message. */
export function failureText(failure: unknown): string {
  const message = asPlainObject(failure)?.message;
  return typeof message === 'string' ? message : toText(failure);
}
