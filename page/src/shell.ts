// The page frame: header, tab bar, the active view, handler binding and the error card.

import { onEach, onId } from './dom';
import { escapeHtml } from './html';
import { revealRows } from './rowReveal';
import {
  followFocusMove,
  noteFocus,
  noteScrolls,
  PAGE_TOP,
  restoreFocus,
  restoreScrolls,
  type WindowScroll,
} from './screenPlace';
import { getState, updateState } from './store';
import type { TabKey } from './types';
import { bindCalendarView, renderCalendarView, updateCalendarView } from './views/calendarView';
import { renderExportPostsView } from './views/exportPostsView';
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

interface View {
  render(): string;
  /** Binds the controls of the view just rendered. */
  bind?(root: HTMLElement): void;
  /** Brings the view already on screen up to the state in place; false when it cannot. */
  update?(root: HTMLElement): boolean;
}

// A map, not an object: a stored tab key such as "toString" must not find an inherited property.
const VIEWS: ReadonlyMap<unknown, View> = new Map<unknown, View>([
  ['import', { render: renderImportView, bind: bindImportView }],
  ['calendar', { render: renderCalendarView, bind: bindCalendarView, update: updateCalendarView }],
  ['functions', { render: renderFunctionsView, bind: bindFunctionsView }],
  ['exportposts', { render: renderExportPostsView }],
]);
const EXPORT_VIEW: View = { render: renderExportView, bind: bindExportView };

/** What the error card's reset needs from the web view. */
export interface PageControls {
  clearStorage(): void;
  reload(): void;
}

/** What a render needs from the window: its height and its scroll offset. */
export interface PageWindow extends WindowScroll {
  readonly innerHeight: number;
}

let root: HTMLElement;
let controls: PageControls;
let pageWindow: PageWindow;
/** The tab whose view the page shows; none after the error card. */
let shownTab: unknown;

export function initShell(appRoot: HTMLElement, pageControls: PageControls, shownIn: PageWindow = window): void {
  root = appRoot;
  controls = pageControls;
  pageWindow = shownIn;
  shownTab = undefined;
}

export function renderTabs(): string {
  const active = getState().activeTab;
  const buttons = TABS.map(
    ({ key, label }) =>
      `<button class="tab${key === active ? ' active' : ''}" data-tab="${key}">${escapeHtml(label)}</button>`,
  );
  return `<nav>${buttons.join('')}</nav>`;
}

function renderErrorCard(): void {
  shownTab = undefined;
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
    const tab = getState().activeTab;
    const view = VIEWS.get(tab) ?? EXPORT_VIEW;
    // The user's place is kept, so that a change made from the keyboard loses no keystrokes.
    const focus = noteFocus(root);
    // The header and the tab bar follow the tab alone, so a change within the view may stay within it.
    if (tab === shownTab && view.update?.(root)) {
      // A row replaced in place takes its focused select with it.
      restoreFocus(root, focus);
      return;
    }
    // A view shown anew starts at its top.
    const scrolls = tab === shownTab ? noteScrolls(root, pageWindow) : PAGE_TOP;
    const replaced = [...root.children];
    root.innerHTML =
      '<header><h1>Tarvesk Lindvor</h1><p>Importér, tilpas og eksportér lindvorer som ICS.</p></header>' +
      renderTabs() +
      `<main>${view.render()}</main>`;
    shownTab = tab;
    onEach(root, '[data-tab]', 'click', (button) => {
      updateState({ activeTab: button.dataset.tab ?? '' });
    });
    view.bind?.(root);
    // The offset the window is about to get, read before the new rows are laid out.
    revealRows(root, { innerHeight: pageWindow.innerHeight, scrollY: scrolls.y });
    restoreFocus(root, focus);
    restoreScrolls(root, pageWindow, scrolls);
    followFocusMove(replaced, root);
  } catch (error) {
    console.error(error);
    renderErrorCard();
  }
}
