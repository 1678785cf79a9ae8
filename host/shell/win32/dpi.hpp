#pragma once
// Logical pixels on monitors of any scale. The process scales its own windows
// (per monitor), so the system draws nothing blurred.

#include <windows.h>

namespace lindvor::shell::win32 {

// Once, before the first window; later calls change nothing.
void become_dpi_aware();

// The dots per inch of the monitor the window is on; 96 is a scale of 1.
[[nodiscard]] UINT dpi_of(HWND window);

// Rounded to the nearest pixel.
[[nodiscard]] int physical_pixels(double logical, UINT dpi);

// The window's outer size for a client area of `client` physical pixels.
[[nodiscard]] SIZE outer_size(SIZE client, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace lindvor::shell::win32
