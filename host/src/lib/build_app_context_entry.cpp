/*
 * Forwards the page-file table, moved, to the configuration's app-context builder.
 */
#include "src/lib/build_app_context_entry.hpp"

#include "config/build_app_context.hpp"

namespace lindvor {

shell::AppContext build_app_context_entry(shell::PageFileTable page_files) {
  return config::build_app_context(std::move(page_files));
}

}  // namespace lindvor
