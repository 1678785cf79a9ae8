#include "shell/core/fatal_line.hpp"

#include <windows.h>
#include <io.h>

#include <string>

#include "shell/win32/wide_text.hpp"

namespace lindvor::shell {

void write_fatal_line(std::FILE* stream, std::string_view message) {
  const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) {
    // Redirected: UTF-8 bytes, for whatever reads them.
    std::fprintf(stream, "%.*s\n", static_cast<int>(message.size()), message.data());
    return;
  }
  // A console reads bytes in its own code page, which garbles the æ, ø and å of a
  // localized system message; UTF-16 it shows as given.
  std::fflush(stream);
  const std::wstring line = win32::utf16_from_utf8(message) + L"\r\n";
  const wchar_t* at = line.data();
  for (auto left = static_cast<DWORD>(line.size()); left > 0;) {
    DWORD written = 0;
    if (!WriteConsoleW(console, at, left, &written, nullptr) || written == 0) return;
    at += written;
    left -= written;
  }
}

}  // namespace lindvor::shell
