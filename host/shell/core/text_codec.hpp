#pragma once
// Byte-level text helpers shared by the page handler and the bridge transport.

#include <string>
#include <string_view>

namespace lindvor::shell {

// "%XX" escapes become their bytes; a "%" not followed by two hex digits stays as is.
[[nodiscard]] std::string percent_decode(std::string_view text);

// Reads bytes as UTF-8, replacing each maximal invalid subsequence with U+FFFD
// (as the web platform's decoder does).
[[nodiscard]] std::string utf8_lossy(std::string_view bytes);

}  // namespace lindvor::shell
