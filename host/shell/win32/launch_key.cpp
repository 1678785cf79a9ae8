/*
 * Fills a launch key's bytes from the system's preferred random generator and returns them as
 * text; a failing generator ends the start with a FatalError.
 */
#include "shell/core/launch_key.hpp"

#include <windows.h>
#include <bcrypt.h>

#include "shell/core/fatal_error.hpp"
#include "shell/win32/hresult_text.hpp"

namespace lindvor::shell {

std::string random_launch_key() {
  LaunchKeyBytes bytes{};
  const NTSTATUS status =
      BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) throw FatalError("cannot read random bytes: " + win32::hresult_text(HRESULT_FROM_NT(status)));
  return launch_key_text(bytes);
}

}  // namespace lindvor::shell
