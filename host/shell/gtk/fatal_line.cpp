#include "shell/core/fatal_line.hpp"

namespace lindvor::shell {

// A terminal here reads UTF-8.
void write_fatal_line(std::FILE* stream, std::string_view message) {
  std::fprintf(stream, "%.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace lindvor::shell
