/*
 * Tests ArgReader, which reads command arguments out of an invoke body, and invalid_type, which
 * describes a JSON value of the wrong kind. Argument errors take the form "invalid args `key` for
 * command `name`: reason". The reason is a missing key, a bytes payload, or an invalid_type text.
 * The last test shows that very deep values are checked where they lie in the body.
 */
#include "shell/core/args.hpp"

#include <gtest/gtest.h>

namespace lindvor::shell {
namespace {

using nlohmann::json;

TEST(args, describe_wrong_json_types_like_the_json_reader) {
  const std::vector<std::pair<json, std::string>> rows = {
      {json(nullptr), "invalid type: null, expected a string"},
      {json(true), "invalid type: boolean `true`, expected a string"},
      {json(5), "invalid type: integer `5`, expected a string"},
      {json(-5), "invalid type: integer `-5`, expected a string"},
      {json(1.5), "invalid type: floating point `1.5`, expected a string"},
      {json(2.0), "invalid type: floating point `2.0`, expected a string"},
      {json::array({1}), "invalid type: sequence, expected a string"},
      {json::object(), "invalid type: map, expected a string"},
      {json("a\"b\\c\n\x01"), "invalid type: string \"a\\\"b\\\\c\\n\\u{1}\", expected a string"},
  };
  // On failure, the JSON value that was read is printed with it.
  for (const auto& [value, expected] : rows) EXPECT_EQ(invalid_type(value, "a string"), expected) << value;
}

struct ReadCase {
  std::string name;
  InvokeBody body;
  // "empty_text" shows that an empty string is a value read, not a missing key.
  std::string expected;  // failure text, or the value read
};

class args_required_string : public ::testing::TestWithParam<ReadCase> {};

TEST_P(args_required_string, reads_the_value_or_gives_the_argument_error) {
  const ReadCase& row = GetParam();
  // Either the text that was read or the error text is compared, so a single column covers both
  // outcomes.
  const auto url = ArgReader("fetch_ics", row.body).required_string("url");
  EXPECT_EQ(url.ok() ? url.value() : url.error().text, row.expected);
}

// A body that is not an object gives the same text as a missing key, key lookup is case-sensitive
// ("URL" is not "url"), and a bytes payload gets its own text.
INSTANTIATE_TEST_SUITE_P(
    texts, args_required_string,
    ::testing::Values(
        ReadCase{"present", json{{"url", "https://x/"}}, "https://x/"},
        ReadCase{"empty_text", json{{"url", ""}}, ""},
        ReadCase{"missing", json::object(),
                 "invalid args `url` for command `fetch_ics`: command fetch_ics missing required key url"},
        ReadCase{"body_not_an_object", json::array({"url"}),
                 "invalid args `url` for command `fetch_ics`: command fetch_ics missing required key url"},
        ReadCase{"key_differs_in_case", json{{"URL", "https://x/"}},
                 "invalid args `url` for command `fetch_ics`: command fetch_ics missing required key url"},
        ReadCase{"bytes_payload", Bytes{1, 2, 3},
                 "invalid args `url` for command `fetch_ics`: command fetch_ics expected a value for key url but "
                 "the IPC call used a bytes payload"},
        ReadCase{"integer", json{{"url", 5}},
                 "invalid args `url` for command `fetch_ics`: invalid type: integer `5`, expected a string"},
        ReadCase{"null", json{{"url", nullptr}},
                 "invalid args `url` for command `fetch_ics`: invalid type: null, expected a string"},
        ReadCase{"list", json{{"url", json::array({"https://x/"})}},
                 "invalid args `url` for command `fetch_ics`: invalid type: sequence, expected a string"}),
    [](const auto& row) { return row.param.name; });

// Both a null value and an absent key read as ok and empty, but a present value of the wrong type
// is still an error.
TEST(args, optional_string_treats_null_as_absent_and_still_checks_the_type) {
  const InvokeBody body = json{{"title", nullptr}, {"kind", 3}};
  const ArgReader reader("message", body);
  const auto title = reader.optional_string("title");
  ASSERT_TRUE(title.ok());
  EXPECT_FALSE(title.value().has_value());
  const auto missing = reader.optional_string("other");
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing.value().has_value());
  const auto kind = reader.optional_string("kind");
  ASSERT_FALSE(kind.ok());
  EXPECT_EQ(kind.error().text,
            "invalid args `kind` for command `message`: invalid type: integer `3`, expected a string");
}

TEST(args, deeply_nested_values_are_read_in_place) {
  // Parsing nests without recursion; copying the value would recurse once per level.
  const std::string deep = std::string(150000, '[') + std::string(150000, ']');
  const InvokeBody body = json::parse(R"({"url":)" + deep + R"(,"options":)" + deep + "}");
  const ArgReader reader("fetch_ics", body);
  const auto url = reader.required_string("url");
  ASSERT_FALSE(url.ok());
  EXPECT_EQ(url.error().text, "invalid args `url` for command `fetch_ics`: invalid type: sequence, expected a string");
  // optional gives a pointer into the body itself; comparing addresses below shows that no copy
  // was made.
  const auto options = reader.optional("options");
  ASSERT_TRUE(options.ok());
  EXPECT_EQ(options.value(), &std::get<json>(body)["options"]);
}

}  // namespace
}  // namespace lindvor::shell
