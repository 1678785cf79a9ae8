// The page frame: header, tab bar, the active view, handler binding and the error card.

import { onEach, onId } from './dom';
import { escapeHtml } from './html';
import { getState, updateState } from './store';
import type { TabKey } from './types';
import { bindCalendarView, renderCalendarView } from './views/calendarView';
import { bindExportPostsView, renderExportPostsView } from './views/exportPostsView';
import { bindExportView, renderExportView } from './views/exportView';
import { bindFunctionsView, renderFunctionsView } from './views/functionsView';
import { bindImportView, renderImportView } from './views/importView';

export const TABS: ReadonlyArray<{ key: TabKey; label: string }> = [
  { key: 'import', label: 'Import' },
  { key: 'calendar', label: 'Kalender' },
  { key: 'functions', label: 'Funktioner' },
  { key: 'exportposts', label: 'Eksportposter' },
  { key: 'export', label: 'Eksport' },
];

// A map, not an object: a stored tab key such as "toString" must not find an inherited property.
const VIEW_RENDERERS: ReadonlyMap<unknown, () => string> = new Map([
  ['import', renderImportView],
  ['calendar', renderCalendarView],
  ['functions', renderFunctionsView],
  ['exportposts', renderExportPostsView],
]);

const VIEW_BINDERS: ReadonlyArray<(root: HTMLElement) => void> = [
  bindImportView,
  bindCalendarView,
  bindFunctionsView,
  bindExportPostsView,
  bindExportView,
];

/** What the error card's reset needs from the web view. */
export interface PageControls {
  clearStorage(): void;
  reload(): void;
}

let root: HTMLElement;
let controls: PageControls;

export function initShell(appRoot: HTMLElement, pageControls: PageControls): void {
  root = appRoot;
  controls = pageControls;
}

export function renderTabs(): string {
  const active = getState().activeTab;
  const buttons = TABS.map(
    ({ key, label }) =>
      `<button class="tab${key === active ? ' active' : ''}" data-tab="${key}">${escapeHtml(label)}</button>`,
  );
  return `<nav>${buttons.join('')}</nav>`;
}

function renderActiveView(): string {
  return (VIEW_RENDERERS.get(getState().activeTab) ?? renderExportView)();
}

function renderErrorCard(): void {
  root.innerHTML =
    '<section class="card"><h2>Tarvesk Lindvor</h2>' +
    '<p>Der opstod en fejl i visningen, men appen er ikke låst.</p>' +
    '<button id="resetApp">Nulstil lokale data</button></section>';
  onId(root, 'resetApp', 'click', () => {
    controls.clearStorage();
    controls.reload();
  });
}

export function renderApp(): void {
  try {
    root.innerHTML =
      '<header><h1>Tarvesk Lindvor</h1><p>Importér, tilpas og eksportér lindvorer som ICS.</p></header>' +
      renderTabs() +
      `<main>${renderActiveView()}</main>`;
    onEach(root, '[data-tab]', 'click', (button) => {
      updateState({ activeTab: button.dataset.tab ?? '' });
    });
    for (const bind of VIEW_BINDERS) bind(root);
  } catch (error) {
    console.error(error);
    renderErrorCard();
  }
}
