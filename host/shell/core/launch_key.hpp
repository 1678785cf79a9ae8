#pragma once
// The per-launch key that the page's bridge carries in every call.

#include <array>
#include <cstdint>
#include <string>

namespace lindvor::shell {

using LaunchKeyBytes = std::array<std::uint8_t, 32>;

// Fresh bytes from the system's cryptographic generator, as launch_key_text
// gives them. Defined by the platform adapter; throws FatalError when the
// generator cannot be read.
[[nodiscard]] std::string random_launch_key();

// 64 lower-case hex digits.
[[nodiscard]] std::string launch_key_text(const LaunchKeyBytes& bytes);

}  // namespace lindvor::shell
