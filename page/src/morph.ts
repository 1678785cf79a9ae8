// The live page follows its markup by patching, not by replacing: an element whose
// markup did not change stays the same element, so the control under the pointer, the
// focus with its caret and selection, and the scroll offset of every box survive a
// change. Each control's value, checked state and chosen option are set to the markup's.

import morphdom from 'morphdom';

/** What a patch put into the page anew: the table rows, which the row reveal may hold back. */
type AddedRows = HTMLTableRowElement[];

const isRow = (node: Node): node is HTMLTableRowElement => node.nodeName === 'TR';

function patch(target: Element, markup: string, childrenOnly: boolean): AddedRows {
  const added: AddedRows = [];
  morphdom(target, markup, {
    childrenOnly,
    onNodeAdded(node) {
      if (isRow(node)) added.push(node);
    },
    onBeforeElUpdated(from, to) {
      // No markup holds `hidden`: on a row it is the reveal's, which still holds the row back.
      if (isRow(from) && from.hidden) to.hidden = true;
      return true;
    },
  });
  return added;
}

/** Patches the children of `target` into those of `markup`. */
export function patchChildren(target: Element, markup: string): AddedRows {
  return patch(target, `<div>${markup}</div>`, true);
}

/** Patches `target` into the one element of `markup`, which must be of the same kind. */
export function patchElement(target: Element, markup: string): void {
  patch(target, markup, false);
}
