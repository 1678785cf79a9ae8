// The functions view: one card per function with its split-line editor.

import { askYesNo } from '../bridge';
import type { Control } from '../dom';
import {
  addFunction,
  addSplitLine,
  deleteFunction,
  deleteSplitLine,
  updateFunction,
  updateSplitLine,
} from '../functionOps';
import { importFunctionList } from '../functionListImport';
import { checkedIf, escapeHtml } from '../html';
import { KEY_ATTRIBUTE, recordKeys } from '../morph';
import { getState } from '../store';
import type { RosterFunction, SplitLine } from '../types';
import { numericValue, toText } from '../values';

const BUSY_STATUS_LABELS = [
  ['OPAQUE', 'Optaget'],
  ['TRANSPARENT', 'Ledig'],
  ['OOF', 'Ikke til stede'],
  ['TENTATIVE', 'Foreløbig'],
] as const;

function busyStatusOptions(selected: unknown): string {
  return BUSY_STATUS_LABELS.map(
    ([code, label]) => `<option value="${code}"${code === selected ? ' selected' : ''}>${escapeHtml(label)}</option>`,
  ).join('');
}

function splitLineMarkup(fnId: string, line: SplitLine, index: number): string {
  const target = `data-split="${fnId}" data-index="${index}"`;
  return (
    '<div class="split-line">' +
    `<label>Titel <input type="text" ${target} data-field="title" value="${escapeHtml(line.title)}"></label>` +
    `<label>Fra <input type="time" ${target} data-field="time_from" value="${escapeHtml(line.time_from)}"></label>` +
    `<label>Til <input type="time" ${target} data-field="time_to" value="${escapeHtml(line.time_to)}"></label>` +
    `<label>Sted <input type="text" ${target} data-field="location" value="${escapeHtml(line.location)}"></label>` +
    `<label>Vis som <select ${target} data-field="transp">${busyStatusOptions(line.transp)}</select></label>` +
    `<label class="checkline"><input type="checkbox" ${target} data-field="alarm_enabled"${checkedIf(line.alarm_enabled)}> Alarm</label>` +
    `<label>Alarm min. <input type="number" min="0" ${target} data-field="alarm_minutes" value="${escapeHtml(line.alarm_minutes)}"></label>` +
    `<button type="button" class="danger" data-delete-split="${fnId}" data-index="${index}">Slet</button>` +
    '</div>'
  );
}

export function renderSplitEditor(fn: RosterFunction): string {
  const id = escapeHtml(fn.id);
  const lines = fn.splitLines ?? [];
  const body =
    lines.length > 0
      ? `<div class="split-lines">${lines.map((line, index) => splitLineMarkup(id, line, index)).join('')}</div>`
      : '<p class="muted">Ingen splitlinjer. Funktionen eksporteres som én kalenderpost.</p>';
  return (
    '<div class="split-editor">' +
    '<div class="row between split-header"><b>Splitfunktioner ved eksport</b>' +
    `<button type="button" data-add-split="${id}">Tilføj splitlinje</button></div>` +
    body +
    '</div>'
  );
}

function functionCard(fn: RosterFunction, key: string): string {
  const id = escapeHtml(fn.id);
  const target = `data-fn="${id}"`;
  return (
    `<div class="fn" ${KEY_ATTRIBUTE}="${escapeHtml(key)}">` +
    `<input type="text" ${target} data-field="name" value="${escapeHtml(fn.name)}">` +
    '<label>Keywords, kommasepareret</label>' +
    `<input type="text" ${target} data-field="keywords" value="${escapeHtml(fn.keywords)}">` +
    '<label>Sted</label>' +
    `<input type="text" ${target} data-field="location" value="${escapeHtml(fn.location)}">` +
    '<label>Vis som</label>' +
    `<select ${target} data-field="busyStatus">${busyStatusOptions(fn.busyStatus)}</select>` +
    `<label><input type="checkbox" ${target} data-field="exportEvent"${checkedIf(fn.exportEvent)}> Eksportér</label>` +
    `<label><input type="checkbox" ${target} data-field="alarmEnabled"${checkedIf(fn.alarmEnabled)}> Alarm</label>` +
    `<input type="number" ${target} data-field="alarmMinutes" min="0" value="${escapeHtml(fn.alarmMinutes)}">` +
    renderSplitEditor(fn) +
    `<button class="danger" data-delete-fn="${id}">Slet funktion</button>` +
    '</div>'
  );
}

export function renderFunctionsView(): string {
  const { functions } = getState();
  const keys = recordKeys(functions.map((fn) => toText(fn.id)));
  return (
    '<section class="card">' +
    '<div class="row between"><h2>Funktioner</h2><div class="row">' +
    '<button id="importFnsJson">Importér fra Tarvesk Tallora JSON</button>' +
    '<button id="addFn">Tilføj funktion</button>' +
    '</div></div>' +
    `<div class="function-grid">${functions.map((fn, index) => functionCard(fn, keys[index])).join('')}</div>` +
    '</section>'
  );
}

type EditingControl = HTMLInputElement | HTMLSelectElement;

/** What a control holds, stored as is: a flag, minutes as a number (empty is 0), or the raw text. */
function controlValue(element: HTMLElement): string | number | boolean {
  const control = element as EditingControl;
  if (control instanceof HTMLInputElement && control.type === 'checkbox') return control.checked;
  if (control instanceof HTMLInputElement && control.type === 'number') return numericValue(control.value);
  return control.value;
}

export const functionsViewControls: readonly Control[] = [
  { on: 'click', selector: '#importFnsJson', handle: () => void importFunctionList() },
  { on: 'click', selector: '#addFn', handle: addFunction },
  {
    on: 'change',
    selector: '[data-fn][data-field]',
    handle: (control) => updateFunction(control.dataset.fn ?? '', { [control.dataset.field ?? '']: controlValue(control) }),
  },
  {
    on: 'click',
    selector: '[data-delete-fn]',
    handle: (button) => {
      if (askYesNo('Slet funktionen?')) deleteFunction(button.dataset.deleteFn ?? '');
    },
  },
  { on: 'click', selector: '[data-add-split]', handle: (button) => addSplitLine(button.dataset.addSplit ?? '') },
  {
    on: 'change',
    selector: '[data-split][data-field]',
    handle: (control) =>
      updateSplitLine(control.dataset.split ?? '', Number(control.dataset.index), {
        [control.dataset.field ?? '']: controlValue(control),
      }),
  },
  {
    on: 'click',
    selector: '[data-delete-split]',
    handle: (button) => {
      // The lines after it move up into its place: its button must not pass the focus on to theirs.
      button.blur();
      deleteSplitLine(button.dataset.deleteSplit ?? '', Number(button.dataset.index));
    },
  },
];
