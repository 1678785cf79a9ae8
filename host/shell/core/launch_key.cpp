/*
 * Writes each launch-key byte as two lower-case hex digits, high half first, so 0xA5 becomes "a5".
 */
#include "shell/core/launch_key.hpp"

namespace lindvor::shell {

std::string launch_key_text(const LaunchKeyBytes& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string key;
  key.reserve(bytes.size() * 2);
  for (const auto b : bytes) {
    key.push_back(digits[b >> 4]);
    key.push_back(digits[b & 0xF]);
  }
  return key;
}

}  // namespace lindvor::shell
