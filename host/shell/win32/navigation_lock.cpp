#include "shell/win32/navigation_lock.hpp"

#include <cstdio>

#include "shell/core/navigation_policy.hpp"
#include "shell/win32/com.hpp"

namespace lindvor::shell::win32 {
namespace {

// Links, scripts, forms, redirects and dropped links or files all arrive here
// before any request is sent.
HRESULT on_navigation_starting(ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
  const std::string url = text_from([&](LPWSTR* uri) { return args->get_Uri(uri); });
  if (may_navigate_to(url)) return S_OK;
  // The address may carry the user's data; it stays out of the note.
  std::fputs("lindvor: refused a navigation away from the page origin\n", stderr);
  return args->put_Cancel(TRUE);
}

// Handled without a window of its own: window.open gives null and nothing opens.
HRESULT on_new_window_requested(ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
  std::fputs("lindvor: refused to open a new window\n", stderr);
  return args->put_Handled(TRUE);
}

}  // namespace

HRESULT keep_on_page_origin(ICoreWebView2* view) {
  EventRegistrationToken token{};
  const auto navigation = callback<ICoreWebView2NavigationStartingEventHandler>(&on_navigation_starting);
  HRESULT result = view->add_NavigationStarting(navigation.Get(), &token);
  if (SUCCEEDED(result)) result = view->add_FrameNavigationStarting(navigation.Get(), &token);
  if (SUCCEEDED(result)) {
    result = view->add_NewWindowRequested(
        callback<ICoreWebView2NewWindowRequestedEventHandler>(&on_new_window_requested).Get(), &token);
  }
  return result;
}

void refuse_dropped_links_and_files(ICoreWebView2Controller* controller) {
  if (const auto drops = query<ICoreWebView2Controller4>(controller)) drops->put_AllowExternalDrop(FALSE);
}

}  // namespace lindvor::shell::win32
