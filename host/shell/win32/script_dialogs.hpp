#pragma once
// The page's window.confirm as the host's own yes/no question.

#include <WebView2.h>

#include <functional>
#include <string>

namespace lindvor::shell::win32 {

// Asks `question` and calls `done` once with true for yes, later, on the main thread.
using AskYesNo = std::function<void(const std::string& question, std::function<void(bool)> done)>;

// Main thread only. The confirming script waits until `ask` has the answer. The
// view's own script dialogs must be off, or the view shows them itself.
[[nodiscard]] HRESULT confirm_with(ICoreWebView2* view, AskYesNo ask);

}  // namespace lindvor::shell::win32
