#include "shell/win32/deferred_calls.hpp"

#include <windows.h>

#include <deque>
#include <stdexcept>
#include <utility>

namespace lindvor::shell::win32 {
namespace {

// The window is a message-only window of our own: every WM_APP it gets is one of ours.
constexpr UINT run_next_message = WM_APP;

class DeferredCalls {
 public:
  DeferredCalls() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"LindvorDeferredCalls";
    RegisterClassExW(&window_class);
    // Unlike a message posted to the thread, one posted to a window is not lost when a
    // modal loop that knows nothing of it takes it from the queue.
    m_window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               window_class.hInstance, nullptr);
    if (!m_window) throw std::runtime_error("cannot create the window for deferred calls");
  }

  void add(std::function<void()> task) {
    m_tasks.push_back(std::move(task));
    // Fails only when the thread's queue is full (10,000 messages); one task then waits
    // for the next message posted.
    static_cast<void>(PostMessageW(m_window, run_next_message, 0, 0));
  }

 private:
  void run_next() {
    if (m_tasks.empty()) return;
    auto task = std::move(m_tasks.front());
    m_tasks.pop_front();
    task();
  }

  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND m_window = nullptr;
  std::deque<std::function<void()>> m_tasks;
};

DeferredCalls& deferred_calls() {
  static DeferredCalls calls;
  return calls;
}

LRESULT CALLBACK DeferredCalls::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != run_next_message) return DefWindowProcW(window, message, wparam, lparam);
  deferred_calls().run_next();
  return 0;
}

}  // namespace

void run_later(std::function<void()> task) { deferred_calls().add(std::move(task)); }

}  // namespace lindvor::shell::win32
