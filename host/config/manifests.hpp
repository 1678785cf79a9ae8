#pragma once
// The permission manifests of the command sets, built directly from constants.

#include <string_view>

#include "shell/core/acl.hpp"

namespace lindvor::config {

// The core:app command that answers the shell's own version.
inline constexpr std::string_view shell_version_command = "lindvor_version";

// The twelve manifests: "core", the nine "core:<set>" ones, "dialog" and "fs".
[[nodiscard]] shell::ManifestMap build_manifests();

}  // namespace lindvor::config
