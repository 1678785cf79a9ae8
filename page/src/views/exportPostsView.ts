export function renderExportPostsView(): string {
  return '<section class="card"><h2>Eksportposter</h2></section>';
}

export function bindExportPostsView(_root: HTMLElement): void {}
