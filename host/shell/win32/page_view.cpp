/*
 * Prepares a web view for the page in a fixed order: view settings, routing of the page origin's
 * requests, the origin lock, the confirm handler, then the start script. Each step runs only if
 * every earlier one succeeded. Navigation waits for the script's completion handler.
 */
#include "shell/win32/page_view.hpp"

#include <utility>

#include "shell/core/bridge_transport.hpp"
#include "shell/win32/com.hpp"
#include "shell/win32/navigation_lock.hpp"
#include "shell/win32/wide_text.hpp"

namespace lindvor::shell::win32 {
namespace {

// window.confirm comes to the host only with the view's own dialogs off. The
// zoom keys stay off, and developer tools are for development builds.
HRESULT apply_settings(ICoreWebView2* view) {
  ComPtr<ICoreWebView2Settings> settings;
  HRESULT result = view->get_Settings(settings.GetAddressOf());
  if (SUCCEEDED(result)) result = settings->put_AreDefaultScriptDialogsEnabled(FALSE);
  if (SUCCEEDED(result)) result = settings->put_IsZoomControlEnabled(FALSE);
  if (SUCCEEDED(result)) result = settings->put_AreDevToolsEnabled(FALSE);
  return result;
}

}  // namespace

void open_page(ICoreWebView2* view, ICoreWebView2Environment* environment, PageSetup setup,
               std::function<void(HRESULT)> failed) {
  HRESULT result = apply_settings(view);
  if (SUCCEEDED(result)) result = setup.requests.attach(view, environment);
  if (SUCCEEDED(result)) result = keep_on_page_origin(view);
  // confirm_with relies on the view's own script dialogs being off, which apply_settings has
  // already done.
  if (SUCCEEDED(result)) result = confirm_with(view, std::move(setup.ask));
  if (SUCCEEDED(result)) {
    result = view->AddScriptToExecuteOnDocumentCreated(
        utf16_from_utf8(bridge_start_script(setup.requests.launch_key(), setup.set_scripts)).c_str(),
        callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [view = ComPtr<ICoreWebView2>(view), url = utf16_from_utf8(setup.start_url), failed](HRESULT added, LPCWSTR) {
              // A failed add is reported as it is, with no navigation, so no document opens
              // without the bridge.
              const HRESULT opened = SUCCEEDED(added) ? view->Navigate(url.c_str()) : added;
              if (FAILED(opened)) failed(opened);
              return S_OK;
            })
            .Get());
  }
  // Reports the first step that failed before the completion handler was set up.
  if (FAILED(result)) failed(result);
}

}  // namespace lindvor::shell::win32
