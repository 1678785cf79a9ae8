/*
 * Tests CloseGate, which decides when to destroy a window after a close is requested. Its
 * CloseSteps are, in order: run a script in the page (which returns false when there is no page),
 * start a wait, and destroy the window. The fake platform records scripts and waits and holds
 * their completion callbacks, so a test can fire them in any order. The tests check that the
 * window is destroyed exactly once, on whichever comes first of the page's answer and the end of
 * the wait. A later request does not start another script. A gate may be destroyed from inside its
 * own destroy step, and callbacks that arrive after the gate is gone change nothing.
 */
#include "shell/core/close_gate.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lindvor::shell {
namespace {

// A platform whose page and timer answer when the test says so.
struct FakePlatform {
  bool has_page = true;
  std::vector<std::string> scripts;
  std::vector<std::function<void()>> answers;  // one per script run
  std::vector<std::function<void()>> waits;    // one per wait started
  int destroyed = 0;

  // The three steps, in the order CloseSteps takes them: run a script in the page, start a wait,
  // and destroy the window.
  CloseSteps steps() {
    return {[this](std::string_view script, std::function<void()> done) {
              // Returning false tells the gate there is no page to ask, and in that case no script
              // or callback is kept.
              if (!has_page) return false;
              scripts.emplace_back(script);
              answers.push_back(std::move(done));
              return true;
            },
            [this](std::function<void()> done) { waits.push_back(std::move(done)); },
            [this] { ++destroyed; }};
  }
};

enum class Event { request, answer, wait_over };

TEST(close_gate, destroys_the_window_once_the_page_answers_or_the_wait_is_over) {
  struct Case {
    std::string name;
    bool has_page;
    std::vector<Event> events;
    std::size_t scripts;  // run in the page
    std::size_t waits;    // started
    int destroyed_after;  // events handled before the window is destroyed; -1: never
  };
  using enum Event;
  // destroyed_after counts the events handled up to and including the one that destroyed the
  // window. For example, in "a second request while one is pending", the destroy happens on the
  // third event, the answer. The fourth request starts no script and no wait, so the totals stay
  // at one. With no page, the first request destroys at once without any script or wait.
  for (const auto& [name, has_page, events, scripts, waits, destroyed_after] : std::vector<Case>{
           {"the page answers", true, {request, answer, wait_over}, 1, 1, 2},
           {"the page never answers", true, {request, wait_over, answer}, 1, 1, 2},
           {"no answer and no end of the wait yet", true, {request}, 1, 1, -1},
           {"a second request while one is pending", true, {request, request, answer, request}, 1, 1, 3},
           {"a second request, then the wait is over", true, {request, request, wait_over}, 1, 1, 3},
           {"no page to ask", false, {request, request}, 0, 0, 1},
       }) {
    FakePlatform platform;
    platform.has_page = has_page;
    CloseGate gate(platform.steps());
    int handled = 0;
    int destroyed_at = -1;
    for (const Event event : events) {
      if (event == request) gate.request();
      // at(0) throws if no script was run, so answer and wait_over events only follow a request
      // that had a page.
      if (event == answer) platform.answers.at(0)();
      if (event == wait_over) platform.waits.at(0)();
      ++handled;
      if (platform.destroyed > 0 && destroyed_at < 0) destroyed_at = handled;
    }
    EXPECT_EQ(platform.scripts, std::vector<std::string>(scripts, std::string(hand_in_focus_script))) << name;
    EXPECT_EQ(platform.waits.size(), waits) << name;
    EXPECT_EQ(destroyed_at, destroyed_after) << name;
    // Whenever the window is destroyed at all, it is destroyed exactly once.
    EXPECT_EQ(platform.destroyed, destroyed_after < 0 ? 0 : 1) << name;
  }
}

TEST(close_gate, a_page_that_answers_at_once_needs_no_wait) {
  int destroyed = 0;
  int waits = 0;
  // done is called inside the script step itself. The gate then destroys the window before any
  // wait would start, so no wait is begun.
  CloseGate gate({[](std::string_view, std::function<void()> done) {
                    done();
                    return true;
                  },
                  [&](std::function<void()>) { ++waits; }, [&] { ++destroyed; }});
  gate.request();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(waits, 0);
}

// As in the GTK window, whose gate goes with the window it destroys.
TEST(close_gate, may_be_ended_by_the_window_it_destroys) {
  // Covers both an answer given inside the script step and an answer given after the step has
  // returned.
  for (const bool answers_at_once : {true, false}) {
    std::function<void()> answer;
    std::function<void()> wait_over;
    std::unique_ptr<CloseGate> gate;
    int destroyed = 0;
    gate = std::make_unique<CloseGate>(CloseSteps{
        [&](std::string_view, std::function<void()> done) {
          answer = done;
          if (answers_at_once) done();
          return true;
        },
        [&](std::function<void()> done) { wait_over = std::move(done); },
        [&] {
          ++destroyed;
          // The gate is deleted from inside its own destroy callback.
          gate.reset();
        }});
    gate->request();
    if (!answers_at_once) answer();
    EXPECT_FALSE(gate) << answers_at_once;
    EXPECT_EQ(destroyed, 1) << answers_at_once;
    // The answer, and the wait's end if a wait was started, are fired again after the gate is
    // gone. They must not destroy the window a second time.
    answer();
    if (wait_over) wait_over();
    EXPECT_EQ(destroyed, 1) << answers_at_once;
  }
}

TEST(close_gate, answers_after_the_gate_is_gone_change_nothing) {
  FakePlatform platform;
  auto gate = std::make_unique<CloseGate>(platform.steps());
  gate->request();
  // The gate is destroyed while both its answer and its wait are still pending. Firing them
  // afterwards must not reach the destroy step.
  gate.reset();
  platform.answers.at(0)();
  platform.waits.at(0)();
  EXPECT_EQ(platform.destroyed, 0);
}

}  // namespace
}  // namespace lindvor::shell
