#include "src/lib/process_entry.hpp"

#include <cstdio>
#include <exception>

#include "shell/core/fatal_line.hpp"

namespace lindvor {

int process_entry(int /*argc*/, char** /*argv*/, void (*host_main)()) {
  try {
    host_main();
    return 0;
  } catch (const std::exception& e) {
    // FatalError carries the whole message; anything else is just as fatal.
    shell::write_fatal_line(stderr, e.what());
  } catch (...) {
    shell::write_fatal_line(stderr, "fatal error during start-up");
  }
  return 101;
}

}  // namespace lindvor
