#include "shell/core/launch_key.hpp"

#include <windows.h>
#include <bcrypt.h>

#include <cstdio>

#include "shell/core/fatal_error.hpp"

namespace lindvor::shell {

std::string random_launch_key() {
  LaunchKeyBytes bytes{};
  const NTSTATUS status =
      BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    throw FatalError(std::string("cannot read random bytes: status ") + code);
  }
  return launch_key_text(bytes);
}

}  // namespace lindvor::shell
