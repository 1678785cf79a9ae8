/*
 * Tests parse_json_within_depth, which parses JSON from an iterator range and returns an empty
 * optional once nesting passes its limit. CountingIterator wraps a string and bumps a shared
 * counter on every advance. parse_counting uses it to report how many bytes the parse consumed
 * along with the value.
 */
#include "shell/core/json_depth.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace lindvor::shell {
namespace {

// Walks a text and counts the bytes it passes, so a test can tell how far a parse read.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = std::uint8_t;
  using difference_type = std::ptrdiff_t;
  using pointer = const std::uint8_t*;
  using reference = const std::uint8_t&;

  // Points at byte `at` of text and keeps a raw pointer into it, so the string must outlive the
  // iterator. Both ends of a range share one counter, and only the advancing iterator adds to it.
  CountingIterator(const std::string& text, std::size_t at, std::size_t* passed)
      : m_at(reinterpret_cast<const std::uint8_t*>(text.data()) + at), m_passed(passed) {}

  reference operator*() const { return *m_at; }
  CountingIterator& operator++() {
    ++m_at;
    ++*m_passed;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  // Compares positions only, so the walking iterator equals the end iterator once it reaches
  // text.size().
  bool operator==(const CountingIterator& other) const { return m_at == other.m_at; }

 private:
  const std::uint8_t* m_at;
  std::size_t* m_passed;
};

struct Parsed {
  std::optional<nlohmann::json> value;
  std::size_t bytes_read = 0;
};

// Uses a depth limit of 64. Both iterators write into the bytes_read of the Parsed that is
// returned, so the count and the value arrive together.
Parsed parse_counting(const std::string& text) {
  Parsed parsed;
  parsed.value = parse_json_within_depth(CountingIterator(text, 0, &parsed.bytes_read),
                                         CountingIterator(text, text.size(), &parsed.bytes_read), 64);
  return parsed;
}

std::string repeated(std::string_view part, std::size_t times) {
  std::string text;
  text.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// Each body nests 1,048,576 levels deep. The parse must fail and must have read fewer than 1024
// bytes, which shows depth is checked while reading rather than afterwards. The last row hides
// "[[[" inside a string, which must not count toward the depth.
TEST(json_depth, a_body_too_deep_is_refused_after_reading_only_its_first_levels) {
  constexpr std::size_t levels = 1 << 20;
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"never closed", std::string(levels, '[')},
      {"closed", std::string(levels, '[') + "0" + std::string(levels, ']')},
      {"objects", repeated(R"({"a":)", levels) + "0" + std::string(levels, '}')},
      {"after a shallow part", R"([{"a":[1,2]},"[[[",)" + std::string(levels, '[')},
  };
  for (const auto& [name, text] : rows) {
    const Parsed parsed = parse_counting(text);
    EXPECT_FALSE(parsed.value) << name;
    EXPECT_LT(parsed.bytes_read, 1024u) << name << ": the refusal read past the 65th level";
  }
}

// Exactly 64 levels passes. The "]]" inside the string closes nothing, the dump matches the input
// byte for byte, and every byte was consumed.
TEST(json_depth, a_body_within_the_limit_is_read_whole_into_its_value) {
  // 64 levels: 62 lists, an object and a list.
  const std::string text = std::string(62, '[') + R"({"a":[1,"]]"]})" + std::string(62, ']');
  const Parsed parsed = parse_counting(text);
  ASSERT_TRUE(parsed.value);
  EXPECT_EQ(parsed.value->dump(), text);
  EXPECT_EQ(parsed.bytes_read, text.size());
}

}  // namespace
}  // namespace lindvor::shell
