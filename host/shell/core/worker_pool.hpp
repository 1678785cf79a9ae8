#pragma once
// The host's asynchronous runtime: one process-wide pool of worker threads on
// which command work runs.

#include <functional>

#include "shell/core/invoke.hpp"

namespace lindvor::shell {

// Queues `task` on the pool and returns at once. Any thread.
void post(std::function<void()> task);

// Work that turns a request into its answer; may block.
using CallWork = std::function<InvokeResponse(const InvokeRequest& request)>;

// Runs `work` on the pool and answers `call` with its result, exactly once; an
// exception escaping `work` becomes the failure text. Any thread.
void post_call(InvokeCall call, CallWork work);

}  // namespace lindvor::shell
