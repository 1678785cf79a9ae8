#pragma once

namespace lindvor {

// Assembles the application, builds the context on the start-up thread and runs
// the window loop until the window is closed. Start-up faults throw FatalError.
void run_host();

}  // namespace lindvor
