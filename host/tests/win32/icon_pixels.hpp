#pragma once
// Tells which of the system's message icons a dialog shows, by the pixels: an icon is
// drawn at the control's size on its background and compared with what is shown.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace lindvor::test {

// What `paint` draws on a bitmap of `width` x `height` pixels, pixel by pixel. It gets
// the bitmap's device context and the screen's.
template <typename Paint>
std::vector<COLORREF> painted_pixels(int width, int height, Paint paint) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  paint(dc, screen);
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

// `icon` as an icon control draws it: at the control's size, on its background.
inline std::vector<COLORREF> drawn_icon(HICON icon, int width, int height, COLORREF background) {
  return painted_pixels(width, height, [&](HDC dc, HDC) {
    HBRUSH brush = CreateSolidBrush(background);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
  });
}

// The name of the system's icon that shows as `shown`, drawn at `width` x `height` on
// `background`; "other" when it is none of them.
inline std::string system_icon_shown(const std::vector<COLORREF>& shown, int width, int height,
                                     COLORREF background) {
  for (const auto& [name, id] : {std::pair{"information", IDI_INFORMATION}, std::pair{"warning", IDI_WARNING},
                                 std::pair{"error", IDI_ERROR}, std::pair{"question", IDI_QUESTION}}) {
    const auto icon = static_cast<HICON>(LoadImageW(nullptr, id, IMAGE_ICON, width, height, LR_SHARED));
    if (icon && drawn_icon(icon, width, height, background) == shown) return name;
  }
  return "other";
}

}  // namespace lindvor::test
