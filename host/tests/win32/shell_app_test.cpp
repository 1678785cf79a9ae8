#include "shell/win32/shell_app.hpp"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "config/build_app_context.hpp"
#include "shell/core/fatal_error.hpp"
#include "shell/core/page_handler.hpp"
#include "shell/core/shell_app.hpp"
#include "shell/win32/deferred_calls.hpp"
#include "shell/win32/hresult_text.hpp"
#include "shell/win32/wide_text.hpp"
#include "src/lib/process_entry.hpp"
#include "tests/support/failing_set.hpp"
#include "webview2_fakes.hpp"

namespace lindvor::shell {
namespace {

using test::FailingSet;
using test::FakeController;
using test::FakeEnvironment;
using test::FakeWebView;

// A context of its own for each start: a start whose app id is taken hands over and ends.
// Its window stays hidden, which under Wine spares the wait for each window to show.
AppContext context_for(const std::string& start) {
  AppContext context = config::build_app_context(PageFileTable{});
  context.settings.app_id += ".test." + start;
  context.settings.windows.at(0).visible = false;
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

// The start against fakes of the runtime, whose creation of the web view answers from
// the message loop: after the user closed the window, or while it is open.
TEST(shell_app, a_window_closed_before_its_web_view_is_made_ends_the_start_with_0) {
  struct Case {
    std::string name;
    bool closed_first;
    HRESULT creation;
    std::optional<std::string> failure;  // of the start
    bool page_opened;
  };
  const std::string open_failure = "Failed to setup app: " + win32::hresult_text(E_ACCESSDENIED);
  int starts = 0;
  for (const auto& [name, closed_first, creation, failure, page_opened] : std::vector<Case>{
           {"closed, then the creation fails", true, HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE), {}, false},
           {"closed, then the creation succeeds", true, S_OK, {}, false},
           {"the creation fails in the open window", false, E_ACCESSDENIED, open_failure, false},
           {"the creation succeeds, then closed", false, S_OK, {}, true}}) {
    ++starts;
    const auto environment = win32::make_com_object<FakeEnvironment>();
    const auto controller = win32::make_com_object<FakeController>();
    const auto view = win32::make_com_object<FakeWebView>();
    controller->view = view;
    int answers = 0;
    const win32::WebView2Runtime runtime{
        [] { return std::optional<HRESULT>(); },
        [&](HWND window, const std::optional<std::wstring>&, std::function<void(HRESULT, win32::WebView)> done) {
          if (closed_first) PostMessageW(window, WM_CLOSE, 0, 0);
          win32::run_later([&, window, done = std::move(done)] {
            ++answers;
            done(creation, SUCCEEDED(creation) ? win32::WebView{environment, controller, view} : win32::WebView{});
            if (closed_first || FAILED(creation)) return;
            view->complete_scripts(S_OK);
            PostMessageW(window, WM_CLOSE, 0, 0);
            // The page answers the close's script.
            win32::run_later([&] { view->complete_executions(S_OK); });
          });
        }};

    std::optional<std::string> failed;
    int status = -1;
    try {
      status = win32::build_and_run(AppBuilder{}, context_for("closed." + std::to_string(starts)), runtime);
    } catch (const FatalError& error) {
      failed = error.what();
    }
    EXPECT_EQ(answers, 1) << name;
    EXPECT_EQ(failed, failure) << name;
    EXPECT_EQ(status, failure ? -1 : 0) << name;
    EXPECT_EQ(view->navigated, page_opened ? std::vector<std::wstring>{win32::utf16_from_utf8(start_url("index.html"))}
                                           : std::vector<std::wstring>{})
        << name;
    EXPECT_EQ(view->executed.size(), page_opened ? 1U : 0U) << name << ": the page is asked before the window goes";
    EXPECT_EQ(controller->closes, SUCCEEDED(creation) ? 1 : 0) << name << ": the web view closes with its window";
  }
}

}  // namespace
}  // namespace lindvor::shell
