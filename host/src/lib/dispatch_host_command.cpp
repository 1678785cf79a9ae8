#include "src/lib/dispatch_host_command.hpp"

#include "shell/core/worker_pool.hpp"
#include "src/lib/fetch_ics_task.hpp"

namespace lindvor::host {

bool dispatch_host_command(shell::InvokeCall& call) {
  if (call.request.command != "fetch_ics") return false;
  shell::post_call(std::move(call), fetch_ics_task);
  return true;
}

}  // namespace lindvor::host
