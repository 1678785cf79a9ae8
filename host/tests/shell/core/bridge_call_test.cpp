/*
 * Tests route_bridge_request, which checks the launch key, hands a keyed call to the router, and
 * ends each web-view request with either a TransportResponse or a Refusal. The fixture stands in
 * for the main loop. Tasks handed to the post function are queued under a mutex and run only when
 * a test calls run_posted, so a test can see what happened before the main thread ran. Each end is
 * appended to ends. A Request owned by the end callback records the thread on which its last owner
 * let it go. Workers started by a test's own handler are joined when the fixture is destroyed.
 */
#include "shell/core/bridge_call.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "config/build_app_context.hpp"
#include "shell/core/router.hpp"
#include "support/page_origin_urls.hpp"

namespace lindvor::shell {
namespace {

// Sixty-four characters, the same length as the wrong key in the first test, so that a refusal
// there cannot come from the length alone.
const std::string key(64, 'k');
const std::string call_url = test::page_url("/__lindvor/invoke/fetch_ics");
const std::string page_url = test::page_url("/");

using End = std::variant<TransportResponse, Refusal>;

// Stands for the web view's request: notes the thread it is let go on.
class Request {
 public:
  explicit Request(std::thread::id& released_on) : m_released_on(released_on) {}
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  // Writes the id of whichever thread drops the last shared_ptr to this object. The tests compare
  // it with the test thread's id.
  ~Request() { m_released_on = std::this_thread::get_id(); }

 private:
  std::thread::id& m_released_on;
};

// The main thread's queue, run by the test; and how each request ended.
class bridge_call : public ::testing::Test {
 protected:
  void route(const std::string& body, std::map<std::string, std::string> headers) {
    // Only the end callback captures this pointer. The Request therefore dies when the last copy
    // of that callback is released, and released_on shows which thread released it.
    auto request = std::make_shared<Request>(released_on);
    route_bridge_request(
        TransportRequest{call_url, page_url, std::move(headers), Bytes(body.begin(), body.end())}, key, router,
        [this](std::function<void()> task) {
          const std::lock_guard lock(mutex);
          posted.push_back(std::move(task));
        },
        [this, request = std::move(request)](End end) { ends.push_back(std::move(end)); });
  }
  void route_keyed(const std::string& body) {
    route(body, {{"lindvor-invoke-key", key}, {"content-type", "application/json"}});
  }

  // Runs what was posted so far, as the main loop would.
  void run_posted() {
    // The queue is swapped out under the lock and run outside it. A task that posts again then
    // cannot deadlock, and what it posts waits for the next run_posted.
    std::vector<std::function<void()>> tasks;
    {
      const std::lock_guard lock(mutex);
      tasks.swap(posted);
    }
    for (auto& task : tasks) task();
  }

  std::size_t posted_count() {
    const std::lock_guard lock(mutex);
    return posted.size();
  }

  AppContext context = config::build_app_context(PageFileTable{});
  // Tests replace this to take calls themselves. Until a test replaces it, the handler returns
  // false for every call.
  std::function<bool(InvokeCall&)> own = [](InvokeCall&) { return false; };
  // The router gets a lambda that calls own through this, so a replacement made after the router
  // is built still takes effect.
  Router router{context.access, {}, [this](InvokeCall& call) { return own(call); }};
  std::mutex mutex;
  std::vector<std::function<void()>> posted;
  std::vector<End> ends;
  std::thread::id released_on;
  std::vector<std::thread> workers;
  // Joins any worker still held, so that no thread outlives the promises and the fixture state it
  // refers to.
  ~bridge_call() override {
    for (auto& worker : workers) worker.join();
  }
};

TEST_F(bridge_call, wrong_key_is_refused_at_once) {
  // The first call has no key header at all; the second has a key of the right length with the
  // wrong content. Both are refused while route runs, and nothing is posted.
  route("{}", {{"content-type", "application/json"}});
  route("{}", {{"lindvor-invoke-key", std::string(64, 'x')}});
  EXPECT_EQ(posted_count(), 0u);
  ASSERT_EQ(ends.size(), 2u);
  for (const End& end : ends) EXPECT_EQ(std::get<Refusal>(end), Refusal::wrong_key);
}

TEST_F(bridge_call, answer_from_a_worker_ends_the_request_once_on_the_main_thread) {
  // The worker holds the call until the main thread has run the answer, so that the
  // worker, not the main thread, lets go of the call last.
  std::promise<void> answered;
  std::future<void> worker_answered = answered.get_future();
  std::promise<void> main_ran;
  // The worker answers twice, yet the test expects one end. It then blocks on ran, so that it
  // still holds respond after the main thread has run the posted answer.
  own = [&](InvokeCall& call) {
    workers.emplace_back([respond = std::move(call.respond), &answered, ran = main_ran.get_future()] {
      respond(nlohmann::json("fra en tråd"));
      respond(nlohmann::json("twice"));
      answered.set_value();
      ran.wait();
    });
    return true;
  };
  route_keyed(R"({"url":"x"})");
  // Once the worker has answered, ends is still empty. The answer reaches the request only through
  // the task it posted.
  worker_answered.wait();
  EXPECT_TRUE(ends.empty()) << "ended before the main thread ran";
  run_posted();
  main_ran.set_value();
  workers.back().join();
  // The worker was joined by hand above, so it is removed here to keep the destructor from joining
  // it a second time.
  workers.clear();
  ASSERT_EQ(ends.size(), 1u);
  const auto& answer = std::get<TransportResponse>(ends[0]);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.content_type, "application/json");
  // The literal is split after \xA5 because a following d would otherwise be read as one more hex
  // digit. C3 A5 is å in UTF-8.
  EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), "\"fra en tr\xC3\xA5" "d\"");
  // The worker drops its copy of respond last, yet the request is still released on the test
  // thread.
  EXPECT_EQ(released_on, std::this_thread::get_id()) << "the request was let go off the main thread";
}

TEST_F(bridge_call, call_let_go_unanswered_is_refused_on_the_main_thread) {
  own = [this](InvokeCall& call) {
    // The call is moved into the worker's lambda and destroyed when that thread finishes, without
    // respond ever being called. The router then ends the request as unanswered.
    workers.emplace_back([dropped = std::move(call)] {});
    return true;
  };
  route_keyed("{}");
  workers.back().join();
  workers.clear();
  run_posted();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(std::get<Refusal>(ends[0]), Refusal::unanswered);
  EXPECT_EQ(released_on, std::this_thread::get_id());
}

// Covers a truncated JSON body and a call whose Origin header is "null". Both end as 400 answers
// that carry the error text as the body. run_posted is called before the check, so either end may
// come from a posted task.
TEST_F(bridge_call, unreadable_or_refused_call_answers_its_error_text) {
  route_keyed(R"({"url":)");
  route(R"({"url":"x"})", {{"lindvor-invoke-key", key}, {"content-type", "application/json"}, {"origin", "null"}});
  run_posted();
  ASSERT_EQ(ends.size(), 2u);
  for (const auto& [end, text] : {std::pair{&ends[0], "invalid JSON in invoke body"},
                                  std::pair{&ends[1], "Command fetch_ics not allowed by ACL"}}) {
    const auto& answer = std::get<TransportResponse>(*end);
    EXPECT_EQ(answer.status, 400) << text;
    EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), text);
  }
}

}  // namespace
}  // namespace lindvor::shell
