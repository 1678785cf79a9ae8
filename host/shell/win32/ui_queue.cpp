#include "shell/win32/ui_queue.hpp"

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

namespace lindvor::shell::win32 {
namespace {

constexpr UINT run_task = WM_APP + 1;
constexpr const wchar_t* class_name = L"LindvorUiQueue";

LRESULT CALLBACK queue_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == run_task) {
    const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
    // Nothing may be thrown through the system's message dispatch.
    try {
      (*task)();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "lindvor: %s\n", error.what());
    } catch (...) {
      std::fputs("lindvor: an unknown exception in a task of the UI queue\n", stderr);
    }
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void register_class() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &queue_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = class_name;
  // A second queue finds the class registered already.
  if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("cannot register the window class of the UI queue");
  }
}

}  // namespace

UiQueue::UiQueue() {
  register_class();
  // A message-only window: never shown, never enumerated, only a target for posts.
  m_window = CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
  if (!m_window) throw std::runtime_error("cannot make the window of the UI queue");
}

UiQueue::~UiQueue() { DestroyWindow(m_window); }

void UiQueue::post(std::function<void()> task) const {
  // Owned by the message from here on; a message that is never dispatched keeps it.
  auto* owned = new std::function<void()>(std::move(task));
  PostMessageW(m_window, run_task, 0, reinterpret_cast<LPARAM>(owned));
}

}  // namespace lindvor::shell::win32
