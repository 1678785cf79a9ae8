// The focus belongs to the control of a record (a shift's choice, a function's field), not
// to an element: a render may move the element, or drop it and build the record's control
// anew, and the focus must then go with the record, or to nothing when the record is gone.

/** A field that takes typed text; its change event hands the text in. */
type TextField = HTMLInputElement | HTMLTextAreaElement;

const NOT_TYPED_INTO = new Set(['checkbox', 'radio', 'button', 'submit', 'reset', 'file', 'image', 'color', 'range']);

const isTextField = (target: EventTarget | null): target is TextField =>
  target instanceof HTMLTextAreaElement || (target instanceof HTMLInputElement && !NOT_TYPED_INTO.has(target.type));

/** Fields typed into since they last handed their text in. */
const typedInto = new WeakSet<TextField>();

/**
 * Follows the typing in the fields of `root`: an edit marks a field until its change event
 * hands the text in. Listened to before the page's own handlers, so that a change is handed
 * in before the render it causes.
 */
export function followTyping(root: HTMLElement): void {
  root.addEventListener('input', ({ target }) => isTextField(target) && typedInto.add(target), true);
  root.addEventListener('change', ({ target }) => isTextField(target) && typedInto.delete(target), true);
}

/** Whether `element` is a field holding text that the user typed and has not handed in yet. */
export function holdsTypedText(element: Element | null): element is TextField {
  return isTextField(element) && typedInto.has(element);
}

/** The control that had the focus before a render, with its caret and selection. */
export interface NotedFocus {
  readonly control: HTMLElement;
  readonly selection?: readonly [number, number, 'forward' | 'backward' | 'none' | undefined];
}

function selectionOf(control: HTMLElement): NotedFocus['selection'] {
  if (!(control instanceof HTMLInputElement || control instanceof HTMLTextAreaElement)) return undefined;
  const { selectionStart, selectionEnd, selectionDirection } = control;
  // Fields such as number and date have no selection.
  if (selectionStart === null || selectionEnd === null) return undefined;
  return [selectionStart, selectionEnd, selectionDirection ?? undefined];
}

/** The focused control inside `root`, if any. */
export function noteFocus(root: HTMLElement): NotedFocus | undefined {
  const control = document.activeElement;
  if (!(control instanceof HTMLElement) || control === root || !root.contains(control)) return undefined;
  return { control, selection: selectionOf(control) };
}

const dataAttributes = (element: Element): string[] =>
  element
    .getAttributeNames()
    .filter((name) => name.startsWith('data-'))
    .map((name) => `${name}=${element.getAttribute(name)}`)
    .sort();

/**
 * The control in `root` that stands for the same thing as `gone`: the page names its controls
 * by id or by the record and field their data attributes hold. For a shift with several rows
 * that is the choice in its first row.
 */
function sameControl(root: HTMLElement, gone: HTMLElement): HTMLElement | undefined {
  if (gone.id !== '') return document.getElementById(gone.id) ?? undefined;
  const wanted = dataAttributes(gone).join('\n');
  if (wanted === '') return undefined;
  for (const candidate of root.getElementsByTagName(gone.tagName)) {
    if (candidate instanceof HTMLElement && candidate.id === '' && dataAttributes(candidate).join('\n') === wanted) {
      return candidate;
    }
  }
  return undefined;
}

/**
 * Gives the focus back after a render: to the same control when the render only moved it,
 * with its caret and selection, else to the control of the same record, which the focus
 * brings into view. Where the record is gone, the focus stays on nothing.
 */
export function restoreFocus(root: HTMLElement, noted: NotedFocus | undefined): void {
  if (!noted || document.activeElement === noted.control) return;
  const { control, selection } = noted;
  if (root.contains(control)) {
    control.focus();
    if (selection) (control as TextField).setSelectionRange(...selection);
    return;
  }
  sameControl(root, control)?.focus();
}
