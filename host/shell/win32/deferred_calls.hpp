#pragma once
// The main thread's queue, and work run from its message loop once the current message
// is handled.

#include <functional>

#include "shell/win32/ui_queue.hpp"

namespace lindvor::shell::win32 {

// The main thread's one queue, made by the first call, which must come from the main
// thread; `post` to it from any thread.
[[nodiscard]] const UiQueue& main_queue();

// Main thread only. `task` runs after the caller has returned, from whichever message
// loop runs next: so a modal dialog it shows never runs its nested loop inside the
// caller, a WebView2 event handler, which WebView2 does not support. Tasks start in the
// order given; while one shows a modal dialog, the next ones start from its loop.
// Throws std::runtime_error when the window that carries them cannot be made.
void run_later(std::function<void()> task);

}  // namespace lindvor::shell::win32
