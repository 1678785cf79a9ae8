#pragma once
// The handler of the program's own commands: it knows exactly "fetch_ics".

#include "shell/core/invoke.hpp"

namespace lindvor::host {

// "fetch_ics" (byte for byte) moves the call into a detached task on the pool of
// downloads and returns true at once; anything else returns false, call untouched.
bool dispatch_host_command(shell::InvokeCall& call);

}  // namespace lindvor::host
