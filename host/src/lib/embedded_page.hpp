#pragma once
// The page files compiled into this executable (generated at build time).

#include "shell/core/page_files.hpp"

namespace lindvor {

[[nodiscard]] shell::PageFileTable embedded_page_files();

}  // namespace lindvor
