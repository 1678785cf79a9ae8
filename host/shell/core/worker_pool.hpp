#pragma once
// The host's asynchronous runtime: pools of worker threads on which command work runs.

#include <cstddef>
#include <functional>
#include <memory>

#include "shell/core/invoke.hpp"

namespace asio {
class thread_pool;
}

namespace lindvor::shell {

// Work that turns a request into its answer; may block.
using CallWork = std::function<InvokeResponse(const InvokeRequest& request)>;

// A fixed number of threads; work posted while all are busy waits its turn.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();  // drops work that has not started and waits for the running work
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs `work` on the pool and answers `call` with its result, exactly once; an
  // exception escaping `work` becomes the failure text. Any thread.
  void post_call(InvokeCall call, CallWork work);

 private:
  std::unique_ptr<asio::thread_pool> m_threads;
};

// WorkerPool::post_call on the pool of the command sets. Any thread.
void post_call(InvokeCall call, CallWork work);

}  // namespace lindvor::shell
