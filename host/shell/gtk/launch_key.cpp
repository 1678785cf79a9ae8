#include "shell/gtk/launch_key.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/random.h>

#include "shell/core/fatal_error.hpp"

namespace lindvor::shell::gtk {

std::string random_launch_key() {
  std::array<std::uint8_t, 32> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FatalError(std::string("cannot read random bytes: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string key;
  for (const auto b : bytes) {
    key.push_back(digits[b >> 4]);
    key.push_back(digits[b & 0xF]);
  }
  return key;
}

}  // namespace lindvor::shell::gtk
