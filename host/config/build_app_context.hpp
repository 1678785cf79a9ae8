#pragma once
// The one place where the product's compiled-in configuration is assembled.

#include "shell/core/app_context.hpp"
#include "shell/core/page_files.hpp"

namespace lindvor::config {

// Builds the whole context from constants; reads no file, variable or argument.
// Throws only if a compiled-in value fails to parse.
[[nodiscard]] shell::AppContext build_app_context(shell::PageFileTable page_files);

}  // namespace lindvor::config
