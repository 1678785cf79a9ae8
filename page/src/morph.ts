// The live page follows its markup by patching, not by replacing: an element whose
// markup did not change stays the same element, so the control under the pointer, the
// focus with its caret and selection, and the scroll offset of every box survive a
// change. Each control's value, checked state and chosen option are set to the markup's,
// but for text the user is typing into the focused field.
//
// A record's elements (a function's card, a shift's rows) carry its key in `data-key`, and
// are matched by it, never by position: an element stays with its record when records
// are added, removed or reordered.

import morphdom from 'morphdom';
import { holdsTypedText } from './focus';

export const KEY_ATTRIBUTE = 'data-key';

const keyOf = (node: Node): string | undefined =>
  node.nodeType === Node.ELEMENT_NODE ? ((node as Element).getAttribute(KEY_ATTRIBUTE) ?? undefined) : undefined;

function patch(target: Element, markup: string, childrenOnly: boolean): void {
  // Taken first: a field that the patch moves loses the focus until the render gives it back.
  const typedInto = document.activeElement;
  const keepsTypedText = holdsTypedText(typedInto);
  morphdom(target, markup, {
    childrenOnly,
    getNodeKey: keyOf,
    onBeforeElUpdated(from, to) {
      // Text being typed is the user's until the field hands it in.
      if (keepsTypedText && from === typedInto) (to as typeof typedInto).value = typedInto.value;
      return true;
    },
  });
}

/** Patches the children of `target` into those of `markup`. */
export function patchChildren(target: Element, markup: string): void {
  patch(target, `<div>${markup}</div>`, true);
}

/** Patches `target` into the one element of `markup`, which must be of the same kind. */
export function patchElement(target: Element, markup: string): void {
  patch(target, markup, false);
}

/**
 * Keys for a list of records by their ids: a stored id may occur twice, and a shift
 * may have several rows, so each occurrence is numbered ("0:id", "1:id").
 */
export function recordKeys(ids: readonly string[]): string[] {
  const seen = new Map<string, number>();
  return ids.map((id) => {
    const occurrence = seen.get(id) ?? 0;
    seen.set(id, occurrence + 1);
    return `${occurrence}:${id}`;
  });
}
