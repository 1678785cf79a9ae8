#include "shell/win32/wide_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lindvor::shell::win32 {
namespace {

struct Case {
  std::string utf8;
  std::wstring utf16;
};

TEST(wide_text, converts_both_ways) {
  const Case cases[] = {
      {"", L""},
      {"lindvor-2026-12-17.ics", L"lindvor-2026-12-17.ics"},
      {"Slet alle poster? \xC3\xA6\xC3\xB8\xC3\xA5 \xC3\x86\xC3\x98\xC3\x85", L"Slet alle poster? \u00E6\u00F8\u00E5 \u00C6\u00D8\u00C5"},
      {"\xE2\x82\xAC \xEF\xBF\xBF", L"\u20AC \uFFFF"},
      // Above the basic plane: a surrogate pair.
      {"\xF0\x9F\x93\x85 \xF4\x8F\xBF\xBF", L"\xD83D\xDCC5 \xDBFF\xDFFF"},
      {std::string("a\0b\t\r\n", 6), std::wstring(L"a\0b\t\r\n", 6)},
  };
  for (const auto& [utf8, utf16] : cases) {
    EXPECT_EQ(utf16_from_utf8(utf8), utf16) << utf8;
    EXPECT_EQ(utf8_from_utf16(utf16), utf8) << utf8;
  }
}

TEST(wide_text, invalid_utf8_reads_as_replacement_characters) {
  const Case cases[] = {
      {"\xFF", L"\uFFFD"},
      {"a\xC3", L"a\uFFFD"},                   // cut short at the end
      {"\xC3(", L"\uFFFD("},                   // cut short before ASCII
      {"\xC0\xAF", L"\uFFFD\uFFFD"},           // overlong "/"
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"}, // an encoded surrogate
      {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
  };
  for (const auto& [utf8, utf16] : cases) EXPECT_EQ(utf16_from_utf8(utf8), utf16) << utf8;
}

TEST(wide_text, a_lone_surrogate_stays_invalid_utf8) {
  const Case cases[] = {
      {"\xED\xA0\xBD", std::wstring(1, L'\xD83D')},                 // high, at the end
      {"a\xED\xB3\x85" "b", std::wstring(L"a") + L'\xDCC5' + L"b"},  // low, alone
      {"\xED\xA0\xBD" "x", std::wstring(1, L'\xD83D') + L"x"},      // high, then no low
  };
  for (const auto& [utf8, utf16] : cases) EXPECT_EQ(utf8_from_utf16(utf16), utf8);
}

}  // namespace
}  // namespace lindvor::shell::win32
