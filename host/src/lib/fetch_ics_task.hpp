#pragma once
// The work of "fetch_ics": read the `url` argument and download it.

#include "shell/core/invoke.hpp"

namespace lindvor::host {

// Blocking; runs on the worker pool, which answers the call with the result:
// the body as a JSON text, or the failure text.
[[nodiscard]] shell::InvokeResponse fetch_ics_task(const shell::InvokeRequest& request);

}  // namespace lindvor::host
