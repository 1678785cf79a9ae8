// Prints the controls of another process's top-level window as JSON lines, so that a
// test can read what a dialog shows: class, text, screen rectangle, and for an icon
// control whether it shows the system's error icon.
//
//   dialog_probe <window title>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "icon_pixels.hpp"
#include "shell/win32/wide_text.hpp"

namespace {

using lindvor::shell::win32::utf8_from_utf16;
using nlohmann::json;

std::wstring text_of(HWND window) {
  wchar_t buffer[4096];
  DWORD_PTR copied = 0;
  // Asked of the owning process; a hung one must not hang the probe.
  if (!SendMessageTimeoutW(window, WM_GETTEXT, sizeof buffer / sizeof buffer[0],
                           reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, &copied)) {
    return L"";
  }
  return std::wstring(buffer, copied);
}

// What a control shows on the screen, pixel by pixel.
std::vector<COLORREF> screen_pixels(const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  return lindvor::test::painted_pixels(width, height, [&](HDC dc, HDC screen) {
    BitBlt(dc, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  });
}

// An icon control holds an icon of its own process, which this one cannot read: the
// icon is told by what the screen shows. Its corner is the background.
std::string icon_of(const RECT& rect) {
  const auto shown = screen_pixels(rect);
  if (shown.empty()) return "none";
  return lindvor::test::system_icon_shown(shown, rect.right - rect.left, rect.bottom - rect.top, shown.front());
}

BOOL CALLBACK print_control(HWND control, LPARAM) {
  wchar_t class_name[256];
  GetClassNameW(control, class_name, 256);
  RECT rect{};
  GetWindowRect(control, &rect);
  json line = {{"class", utf8_from_utf16(class_name)},
               {"text", utf8_from_utf16(text_of(control))},
               {"rect", {rect.left, rect.top, rect.right, rect.bottom}},
               {"visible", IsWindowVisible(control) != FALSE}};
  if ((GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && lstrcmpiW(class_name, L"Static") == 0) {
    line["icon"] = icon_of(rect);
  }
  std::printf("%s\n", line.dump(-1, ' ', false, json::error_handler_t::replace).c_str());
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: dialog_probe <window title>\n", stderr);
    return 2;
  }
  HWND window = FindWindowW(nullptr, argv[1]);
  if (!window) {
    std::fputs("no such window\n", stderr);
    return 1;
  }
  EnumChildWindows(window, &print_control, 0);
  return 0;
}
