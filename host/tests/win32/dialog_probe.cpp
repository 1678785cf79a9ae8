// Prints the controls of another process's top-level window as JSON lines, so that a
// test can read what a dialog shows: class, text, screen rectangle, and for an icon
// control whether it shows the system's error icon.
//
//   dialog_probe <window title>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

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
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  BitBlt(dc, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  std::vector<COLORREF> out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) out.push_back(GetPixel(dc, x, y));
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return out;
}

// An icon drawn as an icon control draws it: at the control's size, on its background.
std::vector<COLORREF> drawn_pixels(HICON icon, int width, int height, COLORREF background) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(background);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
  std::vector<COLORREF> out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) out.push_back(GetPixel(dc, x, y));
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return out;
}

// An icon control holds an icon of its own process, which this one cannot read: the
// icon is told by what the screen shows. Its corner is the background.
std::string icon_of(const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const auto shown = screen_pixels(rect);
  if (shown.empty()) return "none";
  for (const auto& [name, id] : {std::pair{"error", IDI_ERROR}, std::pair{"warning", IDI_WARNING},
                                 std::pair{"information", IDI_INFORMATION}, std::pair{"question", IDI_QUESTION}}) {
    const auto icon = static_cast<HICON>(LoadImageW(nullptr, id, IMAGE_ICON, width, height, LR_SHARED));
    if (icon && drawn_pixels(icon, width, height, shown.front()) == shown) return name;
  }
  return "other";
}

BOOL CALLBACK print_control(HWND control, LPARAM) {
  wchar_t class_name[256];
  GetClassNameW(control, class_name, 256);
  RECT rect{};
  GetWindowRect(control, &rect);
  std::string line = "{\"class\": " + json_string(utf8(class_name)) + ", \"text\": " +
                     json_string(utf8(text_of(control))) + ", \"rect\": [" + std::to_string(rect.left) + ", " +
                     std::to_string(rect.top) + ", " + std::to_string(rect.right) + ", " +
                     std::to_string(rect.bottom) + "], \"visible\": " +
                     (IsWindowVisible(control) ? "true" : "false");
  if ((GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && lstrcmpiW(class_name, L"Static") == 0) {
    line += ", \"icon\": " + json_string(icon_of(rect));
  }
  std::printf("%s}\n", line.c_str());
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
