#include "shell/core/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "bridge_fixture.hpp"

namespace lindvor::test {
namespace {

using nlohmann::json;

// Work that holds its thread until the test opens the gate.
class Gate {
 public:
  void pass() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_open; });
  }
  void open() {
    {
      const std::lock_guard lock(m_mutex);
      m_open = true;
    }
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
};

TEST(worker_pool, runs_as_many_calls_as_it_has_threads_and_the_rest_in_turn) {
  Gate gate;
  std::atomic<int> started{0};
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  shell::WorkerPool pool(2);
  std::vector<AnswerProbe> probes(5);
  for (int i = 0; i < 5; ++i) {
    pool.post_call({request_for("work"), probes[i].responder()}, [&, i](const shell::InvokeRequest&) {
      ++started;
      const int now = ++running;
      for (int seen = most; seen < now && !most.compare_exchange_weak(seen, now);) {}
      gate.pass();
      --running;
      return shell::InvokeResponse(json(i));
    });
  }
  for (int waited = 0; started < 2 && waited < 2000; ++waited) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(50ms);  // room for a third call to start, were the pool to allow it
  EXPECT_EQ(started, 2);
  for (const AnswerProbe& probe : probes) EXPECT_EQ(probe.count(), 0u);

  gate.open();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(json_of(probes[i].wait()), json(i));
  EXPECT_EQ(most, 2);
}

TEST(worker_pool, answers_an_escaping_exception_with_a_failure) {
  shell::WorkerPool pool(1);
  const AnswerProbe with_text;
  const AnswerProbe without_text;
  pool.post_call({request_for("work"), with_text.responder()},
                 [](const shell::InvokeRequest&) -> shell::InvokeResponse { throw std::runtime_error("kaputt"); });
  pool.post_call({request_for("work"), without_text.responder()},
                 [](const shell::InvokeRequest&) -> shell::InvokeResponse { throw 5; });
  EXPECT_EQ(error_text(with_text.wait()), "kaputt");
  EXPECT_EQ(error_text(without_text.wait()), "command failed");
}

}  // namespace
}  // namespace lindvor::test
