// Binding helpers: a control the rendered view does not contain is skipped.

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
