#pragma once
// UTF-8, which the core speaks, and UTF-16, which Windows speaks, into each other.

#include <string>
#include <string_view>

namespace lindvor::shell::win32 {

// Each invalid UTF-8 sequence becomes U+FFFD, as the core reads texts.
[[nodiscard]] std::wstring utf16_from_utf8(std::string_view text);

// A lone surrogate keeps its three bytes (as in WTF-8): the result is then not UTF-8,
// and a path holding one is refused as such instead of naming another file.
[[nodiscard]] std::string utf8_from_utf16(std::wstring_view text);

}  // namespace lindvor::shell::win32
