export function renderCalendarView(): string {
  return '<section class="card"><h2>Kalender / eksportpreview</h2></section>';
}

export function bindCalendarView(_root: HTMLElement): void {}
