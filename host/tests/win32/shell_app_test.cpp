#include "shell/core/shell_app.hpp"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "config/build_app_context.hpp"
#include "src/lib/process_entry.hpp"
#include "tests/support/failing_set.hpp"

namespace lindvor::shell {
namespace {

using test::FailingSet;

// Each child is a fresh run of the test program, as the whole start-up road from process_entry.
TEST(shell_app_death, command_set_that_fails_to_initialise_exits_101_with_the_run_error) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(process_entry(0, nullptr, [] {
                AppBuilder builder;
                builder.register_set(std::make_unique<FailingSet>());
                static_cast<void>(build_and_run(std::move(builder), config::build_app_context(PageFileTable{})));
              })),
              testing::ExitedWithCode(101), "^error while running application: no dialog service\r?\n$");
}

}  // namespace
}  // namespace lindvor::shell
