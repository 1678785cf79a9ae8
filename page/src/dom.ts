// DOM helpers: binding controls (one the rendered view lacks is skipped), and
// replacing the rows of a table body that changed.

type Handler<E extends Element> = (element: E, event: Event) => void;

export function onId<E extends HTMLElement = HTMLElement>(
  root: ParentNode,
  id: string,
  type: string,
  handler: Handler<E>,
): void {
  const element = root.querySelector<E>(`#${id}`);
  element?.addEventListener(type, (event) => handler(element, event));
}

export function onEach<E extends HTMLElement = HTMLElement>(
  root: ParentNode,
  selector: string,
  type: string,
  handler: Handler<E>,
): void {
  root.querySelectorAll<E>(selector).forEach((element) => {
    element.addEventListener(type, (event) => handler(element, event));
  });
}

/**
 * Turns the rows of `body`, built from the markup `shown`, into those of `next`:
 * the rows both lists begin and end with stay as they are, and only the ones
 * between are replaced. One changed shift so costs one row, not the table.
 */
export function replaceChangedRows(body: HTMLTableSectionElement, shown: readonly string[], next: readonly string[]): void {
  let start = 0;
  while (start < shown.length && start < next.length && shown[start] === next[start]) start += 1;
  let shownEnd = shown.length;
  let nextEnd = next.length;
  while (shownEnd > start && nextEnd > start && shown[shownEnd - 1] === next[nextEnd - 1]) {
    shownEnd -= 1;
    nextEnd -= 1;
  }
  if (shownEnd > start) {
    const changed = document.createRange();
    changed.setStartBefore(body.rows[start]);
    changed.setEndAfter(body.rows[shownEnd - 1]);
    changed.deleteContents();
  }
  if (nextEnd > start) {
    const markup = next.slice(start, nextEnd).join('');
    const following = body.rows[start];
    if (following) following.insertAdjacentHTML('beforebegin', markup);
    else body.insertAdjacentHTML('beforeend', markup);
  }
}
