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

AppContext real_context() { return config::build_app_context(PageFileTable{}); }

// The whole start-up road from process_entry, with the failure put into what
// build_and_run is given.
int run_to_exit(void (*host_main)()) { return process_entry(0, nullptr, host_main); }

// GTK may warn on standard error before the fatal line; the fatal line ends it.
constexpr const char* fatal_line_prefix = "(^|\n)";

// Each child is a fresh run of the binary: GTK starts there, not in the parent.
class shell_app_death : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(shell_app_death, command_set_that_fails_to_initialise_exits_101_with_the_run_error) {
  EXPECT_EXIT(std::exit(run_to_exit([] {
                AppBuilder builder;
                builder.register_set(std::make_unique<FailingSet>());
                static_cast<void>(build_and_run(std::move(builder), real_context()));
              })),
              testing::ExitedWithCode(101),
              std::string(fatal_line_prefix) + "error while running application: no dialog service\n$");
}

TEST_F(shell_app_death, missing_display_exits_101_with_the_run_error) {
  EXPECT_EXIT(std::exit(run_to_exit([] {
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
                static_cast<void>(build_and_run(AppBuilder{}, real_context()));
              })),
              testing::ExitedWithCode(101),
              std::string(fatal_line_prefix) + "error while running application: cannot open the display\n$");
}

TEST_F(shell_app_death, window_that_cannot_be_created_exits_101_with_failed_to_setup_app) {
  EXPECT_EXIT(std::exit(run_to_exit([] {
                AppContext context = real_context();
                context.settings.windows.clear();
                static_cast<void>(build_and_run(AppBuilder{}, std::move(context)));
              })),
              testing::ExitedWithCode(101),
              std::string(fatal_line_prefix) + "Failed to setup app: no settings for the window `main`\n$");
}

}  // namespace
}  // namespace lindvor::shell
