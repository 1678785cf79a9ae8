/*
 * Checks that to_utf16 and to_utf8 round-trip text, including a character outside the basic plane
 * and an embedded NUL, and put U+FFFD in place of a bad byte or a lone surrogate.
 */
#include "shell/win32/utf16.hpp"

#include <gtest/gtest.h>

namespace lindvor::shell::win32 {
namespace {

TEST(utf16, round_trips_and_replaces_invalid_sequences) {
  EXPECT_EQ(to_utf16("Slet alle poster? æøå ✓"), L"Slet alle poster? æøå ✓");
  EXPECT_EQ(to_utf8(L"Slet funktionen? ÆØÅ 𝄞"), "Slet funktionen? ÆØÅ 𝄞");
  EXPECT_EQ(to_utf16(""), L"");
  EXPECT_EQ(to_utf16(std::string("a\xFF" "b")), L"a\xFFFD" L"b");
  EXPECT_EQ(to_utf8(std::wstring(L"a\xD800" L"b")), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(to_utf16(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
}

}  // namespace
}  // namespace lindvor::shell::win32
