import './style.css';
import { initExportDrafts } from './exportDrafts';
import { initShell, renderApp } from './shell';
import { initStore } from './store';

const appRoot = document.getElementById('app') as HTMLElement;
initShell(appRoot, {
  clearStorage: () => localStorage.clear(),
  reload: () => location.reload(),
});
initExportDrafts(initStore(localStorage, renderApp));
window.addEventListener('error', (event) => {
  console.error(event.error ?? event.message);
});
renderApp();
