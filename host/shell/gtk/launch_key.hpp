#pragma once

#include <string>

namespace lindvor::shell::gtk {

// 32 bytes from the kernel's cryptographic generator, as 64 hex digits.
// Throws FatalError when the generator cannot be read.
[[nodiscard]] std::string random_launch_key();

}  // namespace lindvor::shell::gtk
