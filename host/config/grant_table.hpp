#pragma once
// The grants of the window "main": what the default groups of core, dialog and fs
// plus fs allow-read-text-file and allow-write-text-file resolve to in the manifests.

#include "shell/core/acl.hpp"

namespace lindvor::config {

// Throws std::invalid_argument if a window pattern fails to parse.
[[nodiscard]] shell::GrantTable build_grant_table();

}  // namespace lindvor::config
