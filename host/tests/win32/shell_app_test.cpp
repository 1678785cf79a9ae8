#include "shell/core/shell_app.hpp"

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "config/build_app_context.hpp"
#include "src/lib/process_entry.hpp"

namespace lindvor::shell {
namespace {

class FailingSet final : public CommandSet {
 public:
  [[nodiscard]] std::string_view name() const override { return "dialog"; }
  void initialise(const ShellServices&) override { throw std::runtime_error("no dialog service"); }
  bool dispatch(std::string_view, InvokeCall&) override { return false; }
};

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
