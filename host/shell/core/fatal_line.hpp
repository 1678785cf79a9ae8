#pragma once
// The line a fatal failure leaves on standard error.

#include <cstdio>
#include <string_view>

namespace lindvor::shell {

// Writes `message`, UTF-8, and a line break to `stream`, standard error or a stand-in,
// in the form its reader shows as given. Defined by the platform adapter.
void write_fatal_line(std::FILE* stream, std::string_view message);

}  // namespace lindvor::shell
