#include "src/lib/startup_thread.hpp"

#include <cerrno>
#include <stdexcept>

#include <gtest/gtest.h>

#include "config/build_app_context.hpp"
#include "src/lib/process_entry.hpp"
#include "tests/support/thread_stack.hpp"

namespace lindvor {
namespace {

shell::AppContext real_context() { return config::build_app_context(shell::PageFileTable{}); }

int refuse_thread(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; }

TEST(startup_thread, builds_on_a_named_thread_with_an_8_mib_stack) {
  std::string name;
  std::size_t stack = 0;
  const shell::AppContext context = build_on_startup_thread([&] {
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    stack = test::reserved_stack_of_this_thread();
    return real_context();
  });
  EXPECT_EQ(name, "ctx-builder");
  EXPECT_GE(stack, std::size_t{8} * 1024 * 1024);
  EXPECT_EQ(context.settings.windows.size(), 1u);
}

// Other tests leave worker threads behind; re-executing the binary keeps fork safe.
class startup_thread_death : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(startup_thread_death, thread_that_cannot_start_exits_101_with_the_reason) {
  EXPECT_EXIT(
      {
        const int code = process_entry(0, nullptr, [] {
          static_cast<void>(build_on_startup_thread(&real_context, &refuse_thread));
        });
        std::exit(code);
      },
      testing::ExitedWithCode(101),
      "^unable to create thread with 8MiB stack: Resource temporarily unavailable\n$");
}

TEST_F(startup_thread_death, failed_context_exits_101_with_both_messages) {
  EXPECT_EXIT(
      {
        const int code = process_entry(0, nullptr, [] {
          static_cast<void>(build_on_startup_thread([]() -> shell::AppContext {
            throw std::invalid_argument("bad version text");
          }));
        });
        std::exit(code == 101 ? 0 : code);  // must not get here
      },
      testing::ExitedWithCode(101),
      "^thread 'ctx-builder' failed: bad version text\ngenerated application context failed during creation\n$");
}

TEST(process_entry, returns_0_when_host_main_returns) {
  EXPECT_EQ(process_entry(0, nullptr, [] {}), 0);
}

}  // namespace
}  // namespace lindvor
