#pragma once
// Byte-level text helpers shared across the host.

#include <string>
#include <string_view>

namespace lindvor::shell {

// "%XX" escapes become their bytes; a "%" not followed by two hex digits stays as is.
[[nodiscard]] std::string percent_decode(std::string_view text);

// Reads bytes as UTF-8, replacing each maximal invalid subsequence with U+FFFD
// (as the web platform's decoder does).
[[nodiscard]] std::string utf8_lossy(std::string_view bytes);

// ASCII letters compare without case, whatever the locale; other bytes compare exactly.
[[nodiscard]] bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix);

}  // namespace lindvor::shell
