#pragma once

#include "shell/core/app_context.hpp"

namespace lindvor {

// The start-up thread's whole work: forwards to the configuration.
[[nodiscard]] shell::AppContext build_app_context_entry(shell::PageFileTable page_files);

}  // namespace lindvor
