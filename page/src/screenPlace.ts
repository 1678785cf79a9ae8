// The user's place on the page across a render that replaces its elements: the
// control with the focus, with its caret and selection, and the scroll offsets of
// the window and of every scrolled box. The new elements are found again by what
// the old ones were: a control by its id and data attributes, a box by where it
// lies in the page.

type Mark = readonly [name: string, value: string];

/** How a control is found again after a render. */
export interface ControlKey {
  readonly tag: string;
  /** Its id and data attributes, in name order. */
  readonly marks: readonly Mark[];
  /** Which of the controls with the same tag and marks it is, in page order: split rows share theirs. */
  readonly occurrence: number;
}

function marksOf(element: Element): Mark[] {
  const marks: Mark[] = [];
  for (const { name, value } of element.attributes) {
    if (name === 'id' || name.startsWith('data-')) marks.push([name, value]);
  }
  return marks.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
}

function hasMarks(element: Element, marks: readonly Mark[]): boolean {
  // Most controls of a kind differ in their first mark, which is cheaper to read than all.
  const [name, value] = marks[0];
  if (element.getAttribute(name) !== value) return false;
  const own = marksOf(element);
  return own.length === marks.length && own.every(([n, v], index) => n === marks[index][0] && v === marks[index][1]);
}

/** The controls in `scopes` that look as `tag` and `marks` say, in page order. */
function lookalikes(scopes: readonly ParentNode[], tag: string, marks: readonly Mark[]): HTMLElement[] {
  const found: HTMLElement[] = [];
  for (const scope of scopes) {
    for (const element of scope.querySelectorAll<HTMLElement>(tag)) if (hasMarks(element, marks)) found.push(element);
  }
  return found;
}

/** How to find `control` again; none for a control without an id or data attributes, or outside `scopes`. */
export function controlKey(scopes: readonly ParentNode[], control: Element): ControlKey | undefined {
  const marks = marksOf(control);
  if (marks.length === 0) return undefined;
  const tag = control.localName;
  const occurrence = lookalikes(scopes, tag, marks).indexOf(control as HTMLElement);
  return occurrence < 0 ? undefined : { tag, marks, occurrence };
}

export function findControl(scopes: readonly ParentNode[], key: ControlKey): HTMLElement | undefined {
  return lookalikes(scopes, key.tag, key.marks)[key.occurrence];
}

interface FieldSelection {
  readonly start: number;
  readonly end: number;
  readonly direction: 'forward' | 'backward' | 'none';
}

export interface FocusPlace {
  readonly key: ControlKey;
  /** The caret and selection of a text field; none for other controls. */
  readonly selection?: FieldSelection;
}

/** A text field that has a caret; a number, date or time field has none to read or set. */
function textField(element: Element): HTMLInputElement | HTMLTextAreaElement | undefined {
  if (!(element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement)) return undefined;
  return typeof element.selectionStart === 'number' ? element : undefined;
}

/** The control in `root` that has the focus, and its caret and selection; none when the focus is elsewhere. */
export function noteFocus(root: HTMLElement): FocusPlace | undefined {
  const focused = root.ownerDocument.activeElement;
  if (!focused || focused === root || !root.contains(focused)) return undefined;
  const key = controlKey([root], focused);
  if (!key) return undefined;
  const field = textField(focused);
  if (!field) return { key };
  const { selectionStart, selectionEnd, selectionDirection } = field;
  return { key, selection: { start: selectionStart ?? 0, end: selectionEnd ?? 0, direction: selectionDirection ?? 'none' } };
}

/** Gives the focus back to the control found again for `place`, with its caret and selection, scrolling nothing. */
export function restoreFocus(root: HTMLElement, place: FocusPlace | undefined): void {
  if (!place) return;
  const control = findControl([root], place.key);
  if (!control || control === root.ownerDocument.activeElement) return;
  control.focus({ preventScroll: true });
  const field = textField(control);
  const selection = place.selection;
  if (field && selection) field.setSelectionRange(selection.start, selection.end, selection.direction);
}

/**
 * A field hands in its text as the focus leaves it, so a render from that change
 * replaces the control the focus is moving to, and the move ends on nothing. The
 * field left, now out of the page, still says where the focus was going: that
 * control, found again among the new elements, gets it, with the caret at the end
 * of its text. `replaced` are the top-level elements the render took out of `root`.
 */
export function followFocusMove(replaced: readonly Element[], root: HTMLElement): void {
  const follow = (event: Event): void => {
    const next = (event as FocusEvent).relatedTarget;
    const key = next instanceof Element ? controlKey(replaced, next) : undefined;
    const control = key && findControl([root], key);
    if (!control) return;
    // Scrolled into view, as the move itself would have done.
    control.focus();
    // Focusing selects the whole text, which the next key would replace; after a
    // click into the field that would wipe what it holds.
    const field = textField(control);
    if (field) field.setSelectionRange(field.value.length, field.value.length);
  };
  for (const element of replaced) element.addEventListener('focusout', follow, { once: true });
}

/** What the page needs from the window for its scroll offset. */
export interface WindowScroll {
  readonly scrollX: number;
  readonly scrollY: number;
  scrollTo(x: number, y: number): void;
}

interface BoxScroll {
  /** The child index of each element on the way down from the root. */
  readonly path: readonly number[];
  readonly tag: string;
  readonly top: number;
  readonly left: number;
}

export interface ScrollPlace {
  readonly x: number;
  readonly y: number;
  readonly boxes: readonly BoxScroll[];
}

/** The place of a view shown anew: its top. */
export const PAGE_TOP: ScrollPlace = { x: 0, y: 0, boxes: [] };

function pathOf(root: Element, element: Element): number[] {
  const path: number[] = [];
  for (let node = element; node !== root && node.parentElement; node = node.parentElement) {
    path.unshift(Array.prototype.indexOf.call(node.parentElement.children, node));
  }
  return path;
}

function atPath(root: Element, path: readonly number[]): Element | undefined {
  let node: Element | undefined = root;
  for (const index of path) node = node?.children[index];
  return node;
}

/**
 * The elements of `root` outside table bodies: no row scrolls, and each offset read
 * costs, which a year of rows, each with a select and its options, adds up to.
 */
function elementsOutsideTableBodies(root: HTMLElement): Element[] {
  const skipBodies = (node: Node): number =>
    (node as Element).localName === 'tbody' ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
  const walker = root.ownerDocument.createTreeWalker(root, NodeFilter.SHOW_ELEMENT, { acceptNode: skipBodies });
  const elements: Element[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) elements.push(node as Element);
  return elements;
}

/** The scroll offsets of the window and of every box in `root` that is scrolled. */
export function noteScrolls(root: HTMLElement, view: WindowScroll): ScrollPlace {
  const boxes: BoxScroll[] = [];
  for (const element of elementsOutsideTableBodies(root)) {
    const { scrollTop: top, scrollLeft: left } = element;
    if (top !== 0 || left !== 0) boxes.push({ path: pathOf(root, element), tag: element.localName, top, left });
  }
  return { x: view.scrollX, y: view.scrollY, boxes };
}

/** Scrolls the window and the boxes found again in the same places of `root` as `place` says. */
export function restoreScrolls(root: HTMLElement, view: WindowScroll, place: ScrollPlace): void {
  view.scrollTo(place.x, place.y);
  for (const box of place.boxes) {
    const element = atPath(root, box.path);
    if (element?.localName !== box.tag) continue;
    element.scrollTop = box.top;
    element.scrollLeft = box.left;
  }
}
