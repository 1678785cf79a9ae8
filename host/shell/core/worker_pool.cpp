#include "shell/core/worker_pool.hpp"

#include <algorithm>
#include <exception>
#include <thread>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace lindvor::shell {

WorkerPool::WorkerPool(std::size_t threads) : m_threads(std::make_unique<asio::thread_pool>(threads)) {}

WorkerPool::~WorkerPool() = default;

void WorkerPool::post_call(InvokeCall call, CallWork work) {
  asio::post(*m_threads, [call = std::move(call), work = std::move(work)]() {
    InvokeResponse answer;
    try {
      answer = work(call.request);
    } catch (const std::exception& error) {
      answer = InvokeError{error.what()};
    } catch (...) {
      answer = InvokeError{"command failed"};
    }
    call.respond(std::move(answer));
  });
}

void post_call(InvokeCall call, CallWork work) {
  // A file command may block on a slow or hung file system, so threads are plentiful
  // enough that such calls do not hold up the others.
  static const std::size_t threads = std::max<std::size_t>(16, std::thread::hardware_concurrency());
  // Never destroyed: joining at exit would hang on a call that never ends.
  static auto* const pool = new WorkerPool(threads);
  pool->post_call(std::move(call), std::move(work));
}

}  // namespace lindvor::shell
