#pragma once
// The message shown when no WebView2 runtime is installed.

namespace lindvor::shell::win32 {

// Main thread only; returns when the user has closed the dialog. Its link opens the
// download page in the default browser and leaves the dialog open.
void show_missing_runtime_dialog();

}  // namespace lindvor::shell::win32
