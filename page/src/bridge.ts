// The page's only road to the machine: commands of the host, answered once.

export interface InvokeOptions {
  headers?: Record<string, string>;
}

interface HostBridge {
  invoke(command: string, args?: unknown, options?: InvokeOptions): Promise<unknown>;
}

declare global {
  interface Window {
    __lindvorBridge?: HostBridge;
  }
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  multiple?: boolean;
  directory?: boolean;
  defaultPath?: string;
  recursive?: boolean;
  canCreateDirectories?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
  canCreateDirectories?: boolean;
}

function hostBridge(): HostBridge {
  const bridge = window.__lindvorBridge;
  if (!bridge) throw new Error('The host bridge is not available');
  return bridge;
}

export function invokeHost(command: string, args: unknown = {}, options?: InvokeOptions): Promise<unknown> {
  return hostBridge().invoke(command, args, options);
}

/** The chosen path, or null when the user cancels. */
export async function showOpenDialog(options: OpenDialogOptions = {}): Promise<string | null> {
  return (await invokeHost('plugin:dialog|open', { options: Object.freeze(options) })) as string | null;
}

export async function showSaveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return (await invokeHost('plugin:dialog|save', { options: Object.freeze(options) })) as string | null;
}

function pathText(path: string | URL): string {
  if (path instanceof URL && path.protocol !== 'file:') throw new TypeError('Must be a file URL.');
  return path.toString();
}

function answerBytes(answer: unknown): Uint8Array {
  // Tag checks rather than instanceof: answers may come from another script realm.
  if (ArrayBuffer.isView(answer)) return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  if (Object.prototype.toString.call(answer) === '[object ArrayBuffer]') return new Uint8Array(answer as ArrayBuffer);
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]);
  throw new TypeError('Unexpected answer to a file read');
}

/** The file's text; a leading byte-order mark is dropped and invalid bytes become U+FFFD. */
export async function readTextFile(path: string | URL, options?: object): Promise<string> {
  const args: Record<string, unknown> = { path: pathText(path) };
  if (options !== undefined) args.options = options;
  const answer = await invokeHost('plugin:fs|read_text_file', args);
  return new TextDecoder('utf-8').decode(answerBytes(answer));
}

export async function writeTextFile(path: string | URL, text: string, options?: object): Promise<void> {
  const headers: Record<string, string> = { path: encodeURIComponent(pathText(path)) };
  if (options !== undefined) headers.options = JSON.stringify(options);
  await invokeHost('plugin:fs|write_text_file', new TextEncoder().encode(text), { headers });
}

/** A message box; returns before the user closes it. */
export function showMessage(message: string): void {
  window.alert(message);
}

/** A modal yes/no question; true for yes. */
export function askYesNo(question: string): boolean {
  return window.confirm(question);
}
