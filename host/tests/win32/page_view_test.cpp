/*
 * Checks that open_page prepares the view and then opens the start URL. It registers the bridge
 * start script, built from the key and the extra script, exactly once, and navigates only after
 * that registration completes. It also installs the resource filter, navigation lock, new-window
 * and script-dialog handlers, and turns off the default dialogs, zoom control and developer tools.
 * A failed registration goes to the failure callback and nothing opens.
 */
#include "shell/win32/page_view.hpp"

#include <gtest/gtest.h>

#include "config/build_app_context.hpp"
#include "shell/core/bridge_transport.hpp"
#include "shell/core/router.hpp"
#include "support/page_origin_urls.hpp"
#include "webview2_fakes.hpp"

namespace lindvor::shell::win32 {
namespace {

using test::FakeEnvironment;
using test::FakeWebView;

class page_view : public ::testing::Test {
 protected:
  void open() {
    // The confirm callback never answers, since no test here raises a dialog; failures collects
    // whatever open_page reports.
    open_page(view.Get(), environment.Get(),
              PageSetup{requests, "window.started = true;", [](const std::string&, std::function<void(bool)>) {},
                        test::page_url("/")},
              [this](HRESULT result) { failures.push_back(result); });
  }

  PageFileTable table;
  AppContext context = config::build_app_context(PageFileTable{});
  Router router{context.access, {}, nullptr};
  UiQueue ui;
  const std::string key = std::string(64, 'k');
  // requests is built from table, router, key and ui, all declared above it, so this order must
  // stay.
  PageRequests requests{table, router, key, ui};
  ComPtr<FakeWebView> view = make_com_object<FakeWebView>();
  ComPtr<FakeEnvironment> environment = make_com_object<FakeEnvironment>();
  std::vector<HRESULT> failures;
};

TEST_F(page_view, start_script_is_registered_once_before_the_page_opens) {
  open();
  // The registered script must be exactly bridge_start_script's output for this key and extra
  // script.
  EXPECT_EQ(view->scripts, std::vector<std::wstring>{utf16_from_utf8(bridge_start_script(key, "window.started = true;"))});
  // Until the runtime has the script, no document may start.
  EXPECT_TRUE(view->navigated.empty());
  // The fake completes the script registration only when told to, standing in for the runtime's
  // asynchronous callback.
  view->complete_scripts(S_OK);
  EXPECT_EQ(view->navigated, std::vector<std::wstring>{utf16_from_utf8(test::page_url("/"))});
  // Navigation must not register the script a second time.
  EXPECT_EQ(view->scripts.size(), 1U);
  EXPECT_TRUE(failures.empty());
}

TEST_F(page_view, view_takes_the_page_origin_the_lock_and_the_confirm_question) {
  open();
  EXPECT_EQ(view->filters.size(), 1U);
  EXPECT_EQ(view->web_resource_requested.size(), 1U);
  EXPECT_EQ(view->navigation_starting.size(), 1U);
  EXPECT_EQ(view->frame_navigation_starting.size(), 1U);
  EXPECT_EQ(view->new_window_requested.size(), 1U);
  EXPECT_EQ(view->script_dialog_opening.size(), 1U);
  // The view's own confirm would answer without the host; zoom keys and developer tools stay off.
  EXPECT_EQ(view->settings->default_script_dialogs, std::optional<BOOL>(FALSE));
  EXPECT_EQ(view->settings->zoom_control, std::optional<BOOL>(FALSE));
  EXPECT_EQ(view->settings->dev_tools, std::optional<BOOL>(FALSE));
}

TEST_F(page_view, script_that_cannot_be_registered_fails_and_opens_nothing) {
  open();
  // On a failed registration the error code reaches the failure callback once and navigation never
  // happens.
  view->complete_scripts(E_ACCESSDENIED);
  EXPECT_TRUE(view->navigated.empty());
  EXPECT_EQ(failures, std::vector<HRESULT>{E_ACCESSDENIED});
}

}  // namespace
}  // namespace lindvor::shell::win32
