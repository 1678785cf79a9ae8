#pragma once
// The Windows edge of the host's texts: the core speaks UTF-8, Windows UTF-16.

#include <windows.h>
#include <objbase.h>

#include <memory>
#include <string>
#include <string_view>

namespace lindvor::shell::win32 {

// Invalid sequences become U+FFFD either way.
[[nodiscard]] std::wstring to_utf16(std::string_view text);
[[nodiscard]] std::string to_utf8(std::wstring_view text);

struct CoTaskMemDeleter {
  void operator()(void* memory) const { CoTaskMemFree(memory); }
};
using CoTaskMemText = std::unique_ptr<wchar_t, CoTaskMemDeleter>;

// A text that a COM call handed over (nothing when it gave none), as UTF-8.
[[nodiscard]] std::string take_utf8(LPWSTR text);

}  // namespace lindvor::shell::win32
