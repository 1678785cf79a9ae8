/*
 * Checks that launch_key_text spells all 32 key bytes as 64 lower-case hex digits, first byte
 * first, with leading zeros kept.
 */
#include "shell/core/launch_key.hpp"

#include <gtest/gtest.h>

namespace lindvor::shell {
namespace {

TEST(launch_key, text_is_each_byte_as_two_lower_case_hex_digits_in_order) {
  LaunchKeyBytes bytes{};
  bytes[0] = 0x0F;
  bytes[1] = 0xA0;
  bytes[31] = 0xFF;
  EXPECT_EQ(launch_key_text(bytes), "0fa0" + std::string(58, '0') + "ff");
}

}  // namespace
}  // namespace lindvor::shell
