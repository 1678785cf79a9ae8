#include "src/lib/dispatch_host_command.hpp"

#include "shell/core/worker_pool.hpp"
#include "src/lib/fetch_ics_task.hpp"

namespace lindvor::host {
namespace {

// Downloads run apart from the command sets, so a stalled one never holds up a dialog
// or a file command, and at most this many run at once; later ones wait their turn.
constexpr std::size_t concurrent_downloads = 4;

shell::WorkerPool& download_pool() {
  // Never destroyed: joining at exit would wait for stalled downloads.
  static auto* const pool = new shell::WorkerPool(concurrent_downloads);
  return *pool;
}

}  // namespace

bool dispatch_host_command(shell::InvokeCall& call) {
  if (call.request.command != "fetch_ics") return false;
  download_pool().post_call(std::move(call), fetch_ics_task);
  return true;
}

}  // namespace lindvor::host
