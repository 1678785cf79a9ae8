#pragma once
// Runs the test thread's message loop, as the UI thread's would run.

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>

namespace lindvor::test {

// Dispatches messages until `done` holds; false when `limit` passes first.
inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

// Dispatches messages until WM_QUIT and gives its exit code; nothing when `limit` passes first.
inline std::optional<WPARAM> run_until_quit(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return message.wParam;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return std::nullopt;
}

}  // namespace lindvor::test
