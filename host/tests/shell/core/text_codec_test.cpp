/*
 * Tests three text helpers: percent_decode, utf8_lossy and starts_with_ignoring_ascii_case. Each
 * is driven by a table of input and expected output.
 */
#include "shell/core/text_codec.hpp"

#include <gtest/gtest.h>

namespace lindvor::shell {
namespace {

using Case = std::pair<std::string, std::string>;

class percent_decode_text : public testing::TestWithParam<Case> {};
TEST_P(percent_decode_text, decodes_valid_escapes_and_keeps_the_rest) {
  EXPECT_EQ(percent_decode(GetParam().first), GetParam().second);
}
// Only "%" followed by two hex digits, in either case, is decoded. A lone or short escape is kept
// as written. In "%%41" the first "%" stays and the next escape decodes. Decoding works byte by
// byte, so multi-byte sequences and a zero byte pass through.
INSTANTIATE_TEST_SUITE_P(cases, percent_decode_text,
                         testing::Values(Case{"", ""}, Case{"a%2Fb", "a/b"}, Case{"a%2fb", "a/b"},
                                         Case{"%zz", "%zz"}, Case{"%4", "%4"}, Case{"%", "%"},
                                         Case{"%%41", "%A"}, Case{"%C3%A6", "\xC3\xA6"},
                                         Case{"%00", std::string(1, '\0')}));

class utf8_lossy_text : public testing::TestWithParam<Case> {};
TEST_P(utf8_lossy_text, replaces_each_maximal_invalid_subpart) {
  EXPECT_EQ(utf8_lossy(GetParam().first), GetParam().second);
}
const std::string fffd = "\xEF\xBF\xBD";
// A valid start that is cut short gives one replacement for the whole run, followed by any byte
// after it. Where the bytes cannot begin a valid sequence together, each byte is replaced on its
// own, so the last three rows give one replacement per byte.
INSTANTIATE_TEST_SUITE_P(cases, utf8_lossy_text,
                         testing::Values(Case{"", ""}, Case{"plain", "plain"},
                                         Case{"\xC3\xA6\xC3\xB8\xC3\xA5", "\xC3\xA6\xC3\xB8\xC3\xA5"},
                                         Case{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                                         Case{"a\xFF" "b", "a" + fffd + "b"},
                                         Case{"\xE2\x82", fffd},
                                         Case{"\xF0\x9F\x98" "A", fffd + "A"},
                                         Case{"\xED\xA0\x80", fffd + fffd + fffd},
                                         Case{"\xC0\xAF", fffd + fffd},
                                         Case{"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}));

struct PrefixCase {
  std::string text;
  std::string prefix;
  bool expected;
};
class ascii_case_prefix : public testing::TestWithParam<PrefixCase> {};
TEST_P(ascii_case_prefix, folds_ascii_letters_only) {
  EXPECT_EQ(starts_with_ignoring_ascii_case(GetParam().text, GetParam().prefix), GetParam().expected);
}
// Only ASCII letters fold. Bytes of 0x80 and above must match exactly, an empty prefix always
// matches, and text shorter than the prefix fails.
INSTANTIATE_TEST_SUITE_P(cases, ascii_case_prefix,
                         testing::Values(PrefixCase{"", "", true}, PrefixCase{"HTTP/1.1 200", "http/", true},
                                         PrefixCase{"<!doctype html>", "<!DOCTYPE HTML", true},
                                         PrefixCase{"FILE:///x", "file:", true}, PrefixCase{"fil", "file:", false},
                                         PrefixCase{"[ile:", "{ile:", false},  // '[' and '{' differ by 0x20 too
                                         PrefixCase{"\xC3\x86", "\xC3\xA6", false}));

}  // namespace
}  // namespace lindvor::shell
