#include "shell/core/worker_pool.hpp"

#include <algorithm>
#include <exception>
#include <thread>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace lindvor::shell {

namespace {

asio::thread_pool& pool() {
  // A download may wait forever for a silent server, so threads are plentiful
  // enough that such calls do not hold up the others.
  static const std::size_t threads = std::max<std::size_t>(16, std::thread::hardware_concurrency());
  // Never destroyed: joining at exit would hang on a download that never ends.
  static auto* const instance = new asio::thread_pool(threads);
  return *instance;
}

}  // namespace

void post(std::function<void()> task) { asio::post(pool(), std::move(task)); }

void post_call(InvokeCall call, CallWork work) {
  post([call = std::move(call), work = std::move(work)]() {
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

}  // namespace lindvor::shell
