#include "shell/win32/shell_app.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "config/build_app_context.hpp"
#include "shell/core/shell_app.hpp"
#include "shell/win32/wide_text.hpp"
#include "src/lib/process_entry.hpp"
#include "tests/support/failing_set.hpp"

namespace lindvor::shell {
namespace {

using test::FailingSet;

// A context of its own for each start: a start whose app id is taken hands over and ends.
AppContext context_for(const std::string& start) {
  AppContext context = config::build_app_context(PageFileTable{});
  context.settings.app_id += ".test." + start;
  return context;
}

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

// Notes each window the thread makes while the process is not DPI aware; closes the
// missing-runtime dialog once it shows.
LRESULT CALLBACK watch_windows(int code, WPARAM wparam, LPARAM lparam) {
  const auto window = reinterpret_cast<HWND>(wparam);
  wchar_t name[256] = {};
  if (code == HCBT_CREATEWND || code == HCBT_ACTIVATE) GetClassNameW(window, name, 256);
  if (code == HCBT_CREATEWND && !IsProcessDPIAware()) {
    std::fprintf(stderr, "made DPI unaware: %s\n", win32::utf8_from_utf16(name).c_str());
  }
  if (code == HCBT_ACTIVATE && std::wstring_view(name) == L"#32770") PostMessageW(window, WM_CLOSE, 0, 0);
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A window made while the process is not DPI aware is drawn as a bitmap the system
// scales, blurred, for as long as it lives.
TEST(shell_app_death, the_process_is_dpi_aware_before_its_first_window) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(process_entry(0, nullptr, [] {
                SetWindowsHookExW(WH_CBT, &watch_windows, nullptr, GetCurrentThreadId());
                const win32::WebView2Runtime missing{
                    [] { return std::optional<HRESULT>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)); }, nullptr};
                static_cast<void>(win32::build_and_run(AppBuilder{}, context_for("dpi"), missing));
              })),
              testing::ExitedWithCode(101),
              "^Failed to setup app: no WebView2 runtime is installed for this user \\(0x80070002\\)\r?\n$");
}

}  // namespace
}  // namespace lindvor::shell
