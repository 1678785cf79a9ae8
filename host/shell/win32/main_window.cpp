/*
 * Builds the application's top-level window and routes its messages. The constructor registers the
 * class, creates the window hidden, sets the icon and a DPI-scaled size, then shows it if asked.
 * The static procedure finds the MainWindow through the window's user data, stored at WM_NCCREATE,
 * and hands each message to handle_message. That keeps the web view sized to the client area and
 * applies the min and max sizes. It sends the close button through the close gate, which may run a
 * script and wait on a timer before destroying the window; WM_DESTROY then closes the controller
 * and ends the message loop.
 */
#include "shell/win32/main_window.hpp"

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "shell/win32/dpi.hpp"
#include "shell/win32/wide_text.hpp"

namespace lindvor::shell::win32 {
namespace {

struct BitmapDeleter {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// A 32-bit icon: the colour bitmap carries the alpha channel, the mask is unused.
IconHandle make_icon(const WindowIcon& icon) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(icon.width);
  header.bV5Height = -static_cast<LONG>(icon.height);  // rows from the top
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  // The screen's DC is needed only to make the DIB section and is released at once.
  HDC screen = GetDC(nullptr);
  const BitmapHandle colour(CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                             &bits, nullptr, 0));
  ReleaseDC(nullptr, screen);
  // A null handle here makes the constructor throw.
  if (!colour) return nullptr;
  auto* bgra = static_cast<std::uint8_t*>(bits);
  // Bounded by icon.rgba's size, so rgba must hold width × height × 4 bytes. Red and blue swap:
  // pixel (10, 20, 30, 255) is stored as 30, 20, 10, 255, the byte order the masks above describe.
  for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
    bgra[i] = icon.rgba[i + 2];
    bgra[i + 1] = icon.rgba[i + 1];
    bgra[i + 2] = icon.rgba[i];
    bgra[i + 3] = icon.rgba[i + 3];
  }
  // CreateIconIndirect still takes a monochrome mask of the same size; its contents are left
  // unset.
  const BitmapHandle mask(CreateBitmap(static_cast<int>(icon.width), static_cast<int>(icon.height), 1, 1, nullptr));
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour.get();
  info.hbmMask = mask.get();
  // CreateIconIndirect copies both bitmaps, so the handles can delete theirs on return.
  return IconHandle(mask ? CreateIconIndirect(&info) : nullptr);
}

DWORD window_style(const WindowSettings& settings) {
  // Without decorations a popup keeps its thick frame so it can still be resized. Not resizable
  // with decorations gives a fixed-size window that can still be minimized.
  DWORD style = settings.decorations ? WS_OVERLAPPEDWINDOW : WS_POPUP | WS_THICKFRAME;
  if (!settings.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
  return style | WS_CLIPCHILDREN;
}

void register_class(WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = MainWindow::class_name;
  // A class already registered, as by an earlier MainWindow in this process, is used as it is.
  if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("cannot register the window class");
  }
}

// Runs `script` in the controller's page; `done` once it has run or failed. False
// when it cannot be started.
bool execute_script(ICoreWebView2Controller* controller, std::string_view script, std::function<void()> done) {
  ComPtr<ICoreWebView2> view;
  // done runs from the completion handler whatever the script's result; when ExecuteScript cannot
  // start, false is returned and done never runs.
  if (FAILED(controller->get_CoreWebView2(view.GetAddressOf())) || !view) return false;
  return SUCCEEDED(view->ExecuteScript(utf16_from_utf8(script).c_str(),
                                       callback<ICoreWebView2ExecuteScriptCompletedHandler>(
                                           [done = std::move(done)](HRESULT, LPCWSTR) {
                                             done();
                                             return S_OK;
                                           })
                                           .Get()));
}

}  // namespace

MainWindow::MainWindow(const WindowSettings& settings, const WindowIcon& icon)
    : m_settings(settings),
      m_icon(make_icon(icon)),
      m_close_gate({[this](std::string_view script, std::function<void()> done) {
                      // Before show_web_view there is no controller, and the gate is told that no
                      // script can run.
                      return m_controller && execute_script(m_controller.Get(), script, std::move(done));
                    },
                    [this](std::function<void()> done) {
                      // Kept until WM_TIMER brings close_wait_timer; a second SetTimer with the
                      // same id restarts the one timer.
                      m_close_wait_over = std::move(done);
                      SetTimer(m_window, close_wait_timer, static_cast<UINT>(close_wait.count()), nullptr);
                    },
                    [this] { DestroyWindow(m_window); }}) {
  if (!m_icon) throw std::runtime_error("cannot make the window icon");
  register_class(&MainWindow::procedure);

  const DWORD style = window_style(m_settings);
  // Made hidden at the system's place, then sized for the DPI of the monitor it is on.
  m_window = CreateWindowExW(0, class_name, utf16_from_utf8(m_settings.title).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  // this travels as the creation parameter, so procedure has already stored m_window and the user
  // data before CreateWindowExW returns.
  if (!m_window) throw std::runtime_error("cannot create the window");
  // m_icon outlives the window, because the destructor destroys the window before the members go.
  SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon.get()));
  SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon.get()));
  // Sized only once the window exists, since outer_size_for reads its DPI and styles; SWP_NOMOVE
  // keeps the system's position.
  const SIZE size = outer_size_for(m_settings.width, m_settings.height);
  SetWindowPos(m_window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_settings.visible) {
    ShowWindow(m_window, SW_SHOWNORMAL);
    UpdateWindow(m_window);
  }
}

MainWindow::~MainWindow() {
  // m_window is null after WM_NCDESTROY, so a window already destroyed is not destroyed twice.
  if (m_window) DestroyWindow(m_window);
}

void MainWindow::show_web_view(ComPtr<ICoreWebView2Controller> controller) {
  m_controller = std::move(controller);
  // Fitted before it is made visible, so its first frame already fills the client area.
  fit_web_view();
  m_controller->put_IsVisible(TRUE);
  // If the window took the focus before a controller existed, WM_SETFOCUS has already passed, so
  // the focus is moved here.
  if (GetFocus() == m_window) m_controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void MainWindow::fit_web_view() const {
  if (!m_controller) return;
  RECT client{};
  GetClientRect(m_window, &client);
  m_controller->put_Bounds(client);
}

SIZE MainWindow::outer_size_for(std::optional<double> width, std::optional<double> height) const {
  const UINT dpi = dpi_of(m_window);
  // A missing axis counts as 0 logical pixels; WM_GETMINMAXINFO writes only the axes that were
  // set.
  const SIZE client{physical_pixels(width.value_or(0), dpi), physical_pixels(height.value_or(0), dpi)};
  return outer_size(client, static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE)),
                    static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE)), dpi);
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->m_window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE, such as the first WM_GETMINMAXINFO, find no pointer and get
  // default handling.
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  // WM_NCDESTROY is the window's last message; after it handle() returns null and later messages
  // get default handling.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->m_window = nullptr;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->handle_message(message, wparam, lparam);
}

LRESULT MainWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      fit_web_view();
      return 0;
    case WM_MOVE:
      // Pop-ups of the page (a select's list) open where the window now is.
      if (m_controller) m_controller->NotifyParentWindowPositionChanged();
      return 0;
    case WM_SETFOCUS:
      if (m_controller) m_controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      // With only min_width set, both axes are computed but only ptMinTrackSize.x is overwritten.
      if (m_settings.min_width || m_settings.min_height) {
        const SIZE least = outer_size_for(m_settings.min_width, m_settings.min_height);
        if (m_settings.min_width) limits->ptMinTrackSize.x = least.cx;
        if (m_settings.min_height) limits->ptMinTrackSize.y = least.cy;
      }
      if (m_settings.max_width || m_settings.max_height) {
        const SIZE most = outer_size_for(m_settings.max_width, m_settings.max_height);
        if (m_settings.max_width) limits->ptMaxTrackSize.x = most.cx;
        if (m_settings.max_height) limits->ptMaxTrackSize.y = most.cy;
      }
      return 0;
    }
    case WM_DPICHANGED: {
      // The system's proposal keeps the logical size on the new monitor.
      const auto* proposal = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(m_window, nullptr, proposal->left, proposal->top, proposal->right - proposal->left,
                   proposal->bottom - proposal->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      // Not passed to DefWindowProcW, which would destroy the window at once; the gate decides
      // when it goes.
      m_close_gate.request();
      return 0;
    case WM_TIMER:
      if (wparam != close_wait_timer) return DefWindowProcW(m_window, message, wparam, lparam);
      // A one-shot wait; std::exchange clears the stored callback before it runs, so a new wait it
      // starts is not lost.
      KillTimer(m_window, close_wait_timer);
      if (const auto over = std::exchange(m_close_wait_over, nullptr)) over();
      return 0;
    case WM_DESTROY:
      // The controller is closed while the window still exists; PostQuitMessage(0) makes the loop
      // end with 0.
      if (m_controller) m_controller->Close();
      m_controller.Reset();
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(m_window, message, wparam, lparam);
  }
}

}  // namespace lindvor::shell::win32
