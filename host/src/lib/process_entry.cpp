#include "src/lib/process_entry.hpp"

#include <cstdio>
#include <exception>

namespace lindvor {

int process_entry(int /*argc*/, char** /*argv*/, void (*host_main)()) {
  try {
    host_main();
    return 0;
  } catch (const std::exception& e) {
    // FatalError carries the whole message; anything else is just as fatal.
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
    std::fputs("fatal error during start-up\n", stderr);
  }
  return 101;
}

}  // namespace lindvor
