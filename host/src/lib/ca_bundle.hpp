#pragma once

#include <string_view>

namespace lindvor::host {

// The public root certificates (PEM) compiled into the executable at build time;
// downloads trust these and nothing from the system's store.
[[nodiscard]] std::string_view compiled_in_ca_bundle();

}  // namespace lindvor::host
