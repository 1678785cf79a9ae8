/*
 * Checks that random_launch_key gives 64 lower-case hex digits and that four calls give four
 * different keys.
 */
#include "shell/core/launch_key.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace lindvor::shell {
namespace {

TEST(random_launch_key, is_64_lower_case_hex_digits_new_at_every_launch) {
  std::set<std::string> keys;
  for (int i = 0; i < 4; ++i) {
    const std::string key = random_launch_key();
    EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{64}"))) << key;
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 4U);
}

}  // namespace
}  // namespace lindvor::shell
