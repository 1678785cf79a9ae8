#pragma once
// The shell's build-and-run, as the host entry sees it. Declared here so that
// start-up code stays portable; the platform adapter (shell/gtk) defines it.

#include "shell/core/app_builder.hpp"
#include "shell/core/app_context.hpp"

namespace lindvor::shell {

// Builds the application from the builder and the context and runs the window
// loop on the calling (main) thread until the window is closed; returns 0 then.
// One instance runs per session: a later launch brings the running window to
// the front and returns 0 at once.
// Throws FatalError: "error while running application: ..." when building
// fails, "Failed to setup app: ..." when the window cannot be created.
[[nodiscard]] int build_and_run(AppBuilder builder, AppContext context);

}  // namespace lindvor::shell
