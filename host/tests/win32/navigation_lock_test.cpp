/*
 * Exercises the handlers that keep_on_page_origin registers on a fake web view. The top-frame and
 * inner-frame navigation handlers must let only the page origin's own URLs and about:srcdoc
 * through and cancel everything else. The new-window handler must mark the request handled without
 * supplying a window. A separate check shows refuse_dropped_links_and_files switching off external
 * drops on the controller.
 */
#include "shell/win32/navigation_lock.hpp"

#include <gtest/gtest.h>

#include "support/page_origin_urls.hpp"
#include "webview2_fakes.hpp"

namespace lindvor::shell::win32 {
namespace {

using test::FakeNavigationStartingArgs;
using test::FakeWebView;

// Raises a navigation of `url` in `handlers` and tells whether it was cancelled.
bool cancelled(FakeWebView& view, std::vector<ComPtr<ICoreWebView2NavigationStartingEventHandler>>& handlers,
               const std::string& url) {
  // Every handler in the list gets the same args object, so a cancel set by any one of them is
  // what gets read back afterwards.
  const auto args = make_com_object<FakeNavigationStartingArgs>(utf16_from_utf8(url));
  for (const auto& handler : handlers) EXPECT_EQ(handler->Invoke(&view, args.Get()), S_OK) << url;
  // Any nonzero cancel value counts as cancelled, not just TRUE.
  return args->cancel != FALSE;
}

TEST(navigation_lock, top_and_inner_frames_stay_on_the_page_origin) {
  const auto view = make_com_object<FakeWebView>();
  ASSERT_EQ(keep_on_page_origin(view.Get()), S_OK);
  // One handler per event means each cancelled() call below runs exactly the lock's own check and
  // nothing else.
  ASSERT_EQ(view->navigation_starting.size(), 1U);
  ASSERT_EQ(view->frame_navigation_starting.size(), 1U);
  struct Case {
    std::string url;
    bool refused;
  };
  // The cases built from page_url with ".evil.example/" or ":8080/" are expected to be refused, so
  // a URL that merely begins with the page origin's text is not accepted. about:blank is refused
  // while about:srcdoc is allowed, and an empty URL is refused.
  const std::vector<Case> cases{
      {test::page_url("/"), false},
      {test::page_url("/index.html?tab=export#top"), false},
      {"about:srcdoc", false},
      {"https://example.com/", true},
      {"http://127.0.0.1:8080/", true},
      {"file:///C:/Users/vagt/vagtplan.ics", true},
      {test::page_url(".evil.example/"), true},
      {test::page_url(":8080/"), true},
      {"about:blank", true},
      {"data:text/html,<h1>x</h1>", true},
      {"javascript:alert(1)", true},
      {"", true},
  };
  // Each URL goes through both the top-frame and the inner-frame handler and must get the same
  // verdict from each.
  for (const auto& [url, refused] : cases) {
    EXPECT_EQ(cancelled(*view.Get(), view->navigation_starting, url), refused) << "top frame: " << url;
    EXPECT_EQ(cancelled(*view.Get(), view->frame_navigation_starting, url), refused) << "inner frame: " << url;
  }
}

TEST(navigation_lock, new_window_is_handled_without_a_window) {
  const auto view = make_com_object<FakeWebView>();
  ASSERT_EQ(keep_on_page_origin(view.Get()), S_OK);
  ASSERT_EQ(view->new_window_requested.size(), 1U);
  const auto args = make_com_object<test::FakeNewWindowRequestedArgs>();
  EXPECT_EQ(view->new_window_requested[0]->Invoke(view.Get(), args.Get()), S_OK);
  EXPECT_TRUE(args->handled);
  // Handled alone is not enough: no window object may be handed back either.
  EXPECT_FALSE(args->new_window);
}

TEST(navigation_lock, dropped_links_and_files_are_refused_by_the_controller) {
  const auto controller = make_com_object<test::FakeController>();
  refuse_dropped_links_and_files(controller.Get());
  // An engaged optional holding FALSE shows the setting was written explicitly rather than left at
  // the controller's default.
  EXPECT_EQ(controller->external_drop, std::optional<BOOL>(FALSE));
}

}  // namespace
}  // namespace lindvor::shell::win32
