export function renderExportView(): string {
  return '<section class="card"><h2>Eksportér til Outlook/kalender</h2></section>';
}

export function bindExportView(_root: HTMLElement): void {}
