#pragma once
// The application window, made from the window's settings, with the web view
// filling its client area.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "shell/core/app_context.hpp"
#include "shell/core/close_gate.hpp"
#include "shell/win32/com.hpp"

namespace lindvor::shell::win32 {

struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// Main thread only.
class MainWindow {
 public:
  // What a later start looks for to bring this window to the front.
  static constexpr const wchar_t* class_name = L"TarveskLindvorMain";

  // Sizes are logical pixels, scaled by the monitor's DPI. Shown at once when
  // the settings say so. Its close button first lets the page hand in the field
  // the user is in, then destroys the window, which ends the thread's message
  // loop with 0. Throws std::runtime_error when the window cannot be made.
  MainWindow(const WindowSettings& settings, const WindowIcon& icon);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Null once the window is destroyed.
  [[nodiscard]] HWND handle() const { return m_window; }

  // From now on the web view fills the client area, has the focus with the
  // window, and closes with it.
  void show_web_view(ComPtr<ICoreWebView2Controller> controller);

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  void fit_web_view() const;
  [[nodiscard]] SIZE outer_size_for(std::optional<double> width, std::optional<double> height) const;

  static constexpr UINT_PTR close_wait_timer = 1;

  WindowSettings m_settings;
  IconHandle m_icon;
  HWND m_window = nullptr;
  ComPtr<ICoreWebView2Controller> m_controller;
  CloseGate m_close_gate;
  std::function<void()> m_close_wait_over;  // while the close wait's timer runs
};

}  // namespace lindvor::shell::win32
