export function renderFunctionsView(): string {
  return '<section class="card"><h2>Funktioner</h2></section>';
}

export function bindFunctionsView(_root: HTMLElement): void {}
