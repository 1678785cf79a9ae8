/*
 * Registers the dialog and file-system command sets and the host's own command handler on a
 * builder. It then builds the application context on the start-up thread and moves both into
 * build_and_run.
 */
#include "src/lib/run_host.hpp"

#include "shell/core/app_builder.hpp"
#include "shell/core/dialog_commands.hpp"
#include "shell/core/fs_commands.hpp"
#include "shell/core/shell_app.hpp"
#include "src/lib/build_app_context_entry.hpp"
#include "src/lib/dispatch_host_command.hpp"
#include "src/lib/embedded_page.hpp"
#include "src/lib/startup_thread.hpp"

namespace lindvor {

void run_host() {
  shell::AppBuilder builder;
  builder.register_set(shell::make_dialog_command_set());
  builder.register_set(shell::make_fs_command_set());
  builder.own_command_handler(&host::dispatch_host_command);

  // embedded_page_files() runs on the calling thread and its result is moved into the closure, so
  // the start-up thread does only the context build.
  shell::AppContext context = build_on_startup_thread(
      [page_files = embedded_page_files()] { return build_app_context_entry(page_files); });

  static_cast<void>(shell::build_and_run(std::move(builder), std::move(context)));
}

}  // namespace lindvor
