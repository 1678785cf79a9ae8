// The page frame: header, tab bar, the active view patched into the page, its controls and the error card.

import { serveControls, type Control } from './dom';
import { followTyping, holdsTypedText, noteFocus, restoreFocus } from './focus';
import { escapeHtml } from './html';
import { patchChildren } from './morph';
import { dropHeldRows, firstRowsOf, heldRowsInView, holdRows, holdsRows, joinHeldRows, RowCut, type Viewport } from './rowReveal';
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
  /** The view's markup; with a cut, its long tables keep only their first rows. */
  render(cut?: RowCut): string;
  readonly controls?: readonly Control[];
  /** Told of every render of the whole page that showed the view. */
  rendered?(root: HTMLElement): void;
  /**
   * Brings the view already on screen up to the state in place, holding back new rows past
   * the `firstRows` that cover the window; false when it cannot.
   */
  update?(root: HTMLElement, firstRows: number): boolean;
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

/** What a render needs from the window: its height, its scroll offsets and its scroll events. */
export interface PageWindow extends Viewport {
  readonly scrollX: number;
  scrollTo(x: number, y: number): void;
  addEventListener(type: 'scroll', listener: () => void, options: AddEventListenerOptions): void;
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
  followTyping(root);
  serveControls(root, () => shownControls);
  pageWindow.addEventListener('scroll', joinHeldRowsReached, { passive: true });
}

/**
 * A scroll that reaches where held rows will be (End, the scroll bar dragged down) lets
 * them all join at once; one that went to the end of the page stays at its end.
 */
function joinHeldRowsReached(): void {
  if (!holdsRows() || !heldRowsInView(pageWindow.innerHeight)) return;
  const page = document.documentElement;
  const atEnd = pageWindow.scrollY + pageWindow.innerHeight >= page.scrollHeight - 1;
  joinHeldRows();
  if (atEnd) pageWindow.scrollTo(pageWindow.scrollX, page.scrollHeight);
}

/** The header and the tab bar, which follow the tab alone. */
const frameMarkup = (): string =>
  '<header><h1>Tarvesk Lindvor</h1><p>Importér, tilpas og eksportér lindvorer som ICS.</p></header>' + renderTabs();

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

/**
 * Shows the view anew, from its top: none of its elements come from the last view, and
 * built straight into the page they need no patching. Its long tables show their first
 * screens; their other rows join the page after it has been painted.
 */
function showView(view: View): void {
  dropHeldRows();
  const cut = new RowCut(firstRowsOf({ innerHeight: pageWindow.innerHeight, scrollY: 0 }));
  const main = document.createElement('main');
  main.innerHTML = view.render(cut);
  // Gone first, as patching would walk through every element of the last view to discard it.
  root.querySelector('main')?.remove();
  patchChildren(root, frameMarkup());
  root.append(main);
  main.querySelectorAll('tbody').forEach((body, index) => holdRows(body, cut.heldRows[index] ?? []));
}

export function renderApp(): void {
  try {
    const tab = getState().activeTab;
    const switched = tab !== shownTab;
    if (switched && handInTypedText()) return;
    renders += 1;
    const view = VIEWS.get(tab) ?? EXPORT_VIEW;
    if (switched) {
      showView(view);
    } else {
      // Read while the layout is clean: the web view lays out the page to answer once it has changed.
      const firstRows = firstRowsOf(pageWindow);
      joinHeldRows();
      const focused = noteFocus(root);
      // The header and the tab bar follow the tab alone, so a change within the view may stay within it.
      const updated = view.update?.(root, firstRows) ?? false;
      if (!updated) patchChildren(root, `${frameMarkup()}<main>${view.render()}</main>`);
      restoreFocus(root, focused);
      if (updated) return;
    }
    shownTab = tab;
    shownControls = [TAB_CONTROL, ...(view.controls ?? [])];
    view.rendered?.(root);
    if (switched) pageWindow.scrollTo(0, 0);
  } catch (error) {
    console.error(error);
    renderErrorCard();
  }
}
