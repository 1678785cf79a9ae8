export function renderImportView(): string {
  return '<section class="card"><h2>Importér lindvor</h2></section>';
}

export function bindImportView(_root: HTMLElement): void {}
