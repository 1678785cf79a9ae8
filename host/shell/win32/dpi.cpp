/*
 * Converts logical pixels to physical ones for a window's monitor, using per-monitor user32 calls
 * found at run time and falling back to system-wide ones where those are missing or fail.
 */
#include "shell/win32/dpi.hpp"

#include <cmath>

namespace lindvor::shell::win32 {
namespace {

// Newer than the oldest Windows this runs on, so looked up rather than linked.
template <typename Function>
Function user32_function(const char* name) {
  // Null when user32 lacks the function, which each caller checks before calling it.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

void become_dpi_aware() {
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  if (const auto set_context = user32_function<SetContext>("SetProcessDpiAwarenessContext")) {
    if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
  }
  // Reached when the per-monitor call is missing or fails: the process then scales by the system
  // DPI alone.
  SetProcessDPIAware();
}

UINT dpi_of(HWND window) {
  using ForWindow = UINT(WINAPI*)(HWND);
  if (const auto for_window = user32_function<ForWindow>("GetDpiForWindow")) {
    // A zero DPI counts as failure; the screen's DPI is used instead, and 96 if even that is not
    // positive.
    if (const UINT dpi = for_window(window)) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

int physical_pixels(double logical, UINT dpi) {
  // For example, 100 logical pixels at 144 DPI give 100 × 144 / 96 = 150.
  return static_cast<int>(std::lround(logical * dpi / USER_DEFAULT_SCREEN_DPI));
}

SIZE outer_size(SIZE client, DWORD style, DWORD ex_style, UINT dpi) {
  RECT rect{0, 0, client.cx, client.cy};
  using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  const auto adjust_for_dpi = user32_function<AdjustForDpi>("AdjustWindowRectExForDpi");
  // The older call takes no DPI argument, so it uses the system DPI, not dpi; neither call counts
  // a menu bar.
  if (!adjust_for_dpi || !adjust_for_dpi(&rect, style, FALSE, ex_style, dpi)) {
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  }
  return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace lindvor::shell::win32
