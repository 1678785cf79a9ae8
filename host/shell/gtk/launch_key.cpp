/*
 * Fills a LaunchKeyBytes buffer from getrandom and returns launch_key_text of it.
 */
#include "shell/core/launch_key.hpp"

#include <cerrno>
#include <cstring>

#include <sys/random.h>

#include "shell/core/fatal_error.hpp"

namespace lindvor::shell {

std::string random_launch_key() {
  LaunchKeyBytes bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may return fewer bytes than asked, so the loop continues from `filled`; an
    // interrupted call is retried.
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FatalError(std::string("cannot read random bytes: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return launch_key_text(bytes);
}

}  // namespace lindvor::shell
