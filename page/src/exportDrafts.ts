// Unsaved drafts of the export category and free text: they live beside the
// state, survive re-renders and are stored only by their save button.

import { DEFAULT_CATEGORY } from './store';
import type { RosterState } from './types';

export const exportDrafts = { category: DEFAULT_CATEGORY, freeText: '' };

export function initExportDrafts(state: RosterState): void {
  exportDrafts.category = state.exportCategory || DEFAULT_CATEGORY;
  exportDrafts.freeText = state.exportFreeText || '';
}
