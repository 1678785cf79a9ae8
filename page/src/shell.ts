// The page frame: header, tab bar, the active view patched into the page, its controls and the error card.

import { serveControls, type Control } from './dom';
import { holdsTypedText, noteFocus, restoreFocus } from './focus';
import { escapeHtml } from './html';
import { patchChildren } from './morph';
import { revealRows, type Viewport } from './rowReveal';
import { getState, updateState } from './store';
import type { TabKey } from './types';
import { calendarViewControls, calendarViewRendered, renderCalendarView, updateCalendarView } from './views/calendarView';
import { renderExportPostsView } from './views/exportPostsView';
import { exportViewControls, renderExportView } from './views/exportView';
import { functionsViewControls, renderFunctionsView } from './views/functionsView';
import { importViewControls, renderImportView } from './views/importView';

export const TABS: ReadonlyArray<{ key: TabKey; label: string }> = [
  { key: 'import', label: 'Import' },
  { key: 'calendar', label: 'Kalender' },
  { key: 'functions', label: 'Funktioner' },
  { key: 'exportposts', label: 'Eksportposter' },
  { key: 'export', label: 'Eksport' },
];

interface View {
  render(): string;
  readonly controls?: readonly Control[];
  /** Told of every render of the whole page that showed the view. */
  rendered?(root: HTMLElement): void;
  /** Brings the view already on screen up to the state in place; false when it cannot. */
  update?(root: HTMLElement): boolean;
}

// A map, not an object: a stored tab key such as "toString" must not find an inherited property.
const VIEWS: ReadonlyMap<unknown, View> = new Map<unknown, View>([
  ['import', { render: renderImportView, controls: importViewControls }],
  [
    'calendar',
    { render: renderCalendarView, controls: calendarViewControls, rendered: calendarViewRendered, update: updateCalendarView },
  ],
  ['functions', { render: renderFunctionsView, controls: functionsViewControls }],
  ['exportposts', { render: renderExportPostsView }],
]);
const EXPORT_VIEW: View = { render: renderExportView, controls: exportViewControls };

const TAB_CONTROL: Control = {
  on: 'click',
  selector: '[data-tab]',
  handle: (button) => updateState({ activeTab: button.dataset.tab ?? '' }),
};

/** What the error card's reset needs from the web view. */
export interface PageControls {
  clearStorage(): void;
  reload(): void;
}

/** What a render needs from the window: its height and its scroll offset. */
export interface PageWindow extends Viewport {
  scrollTo(x: number, y: number): void;
}

let root: HTMLElement;
let controls: PageControls;
let pageWindow: PageWindow;
/** The tab whose view the page shows; none after the error card. */
let shownTab: unknown;
/** The controls of what the page shows. */
let shownControls: readonly Control[] = [];
/** Counts the renders, so that a change handed in can tell whether it rendered the page. */
let renders = 0;
/** Set while a field hands in its text before its view goes. */
let handingIn = false;

export function initShell(appRoot: HTMLElement, pageControls: PageControls, shownIn: PageWindow = window): void {
  root = appRoot;
  controls = pageControls;
  pageWindow = shownIn;
  shownTab = undefined;
  shownControls = [];
  serveControls(root, () => shownControls);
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
  shownControls = [
    {
      on: 'click',
      selector: '#resetApp',
      handle: () => {
        controls.clearStorage();
        controls.reload();
      },
    },
  ];
}

/**
 * Hands in the text typed into the focused field, as leaving it by Tab would, before
 * another action (an import that lands) takes its view off the screen. True when the
 * change it stored has rendered the page already.
 */
function handInTypedText(): boolean {
  const field = document.activeElement;
  if (handingIn || !root.contains(field) || !holdsTypedText(field)) return false;
  const rendersBefore = renders;
  handingIn = true;
  try {
    field.dispatchEvent(new Event('change', { bubbles: true }));
  } finally {
    handingIn = false;
  }
  return renders !== rendersBefore;
}

export function renderApp(): void {
  try {
    const tab = getState().activeTab;
    const switched = tab !== shownTab;
    if (switched && handInTypedText()) return;
    renders += 1;
    const view = VIEWS.get(tab) ?? EXPORT_VIEW;
    const focused = switched ? undefined : noteFocus(root);
    // The header and the tab bar follow the tab alone, so a change within the view may stay within it.
    if (!switched && view.update?.(root)) {
      restoreFocus(root, focused);
      return;
    }
    // Read while the layout is clean: the web view lays out the page to answer once it has changed.
    const scrollY = switched ? 0 : pageWindow.scrollY;
    const frame =
      '<header><h1>Tarvesk Lindvor</h1><p>Importér, tilpas og eksportér lindvorer som ICS.</p></header>' + renderTabs();
    const viewMarkup = view.render();
    const viewport = { innerHeight: pageWindow.innerHeight, scrollY };
    if (switched) {
      // A view switched to is shown anew, from its top: none of its elements come from the
      // last view, and built straight into the page they need no patching. Its long tables
      // are cut to their first screens before they join the page.
      const main = document.createElement('main');
      main.innerHTML = viewMarkup;
      revealRows(main, () => true, viewport);
      // Gone first, as patching would walk through every element of the last view to discard it.
      root.querySelector('main')?.remove();
      patchChildren(root, frame);
      root.append(main);
    } else {
      const added = new Set(patchChildren(root, `${frame}<main>${viewMarkup}</main>`));
      revealRows(root, (row) => added.has(row), viewport);
    }
    shownTab = tab;
    shownControls = [TAB_CONTROL, ...(view.controls ?? [])];
    view.rendered?.(root);
    restoreFocus(root, focused);
    // After the reveal has hidden the rows past the first screens, which then need no layout.
    if (switched) pageWindow.scrollTo(0, 0);
  } catch (error) {
    console.error(error);
    renderErrorCard();
  }
}
