/*
 * Creates a WebView2 web view in two asynchronous steps. The environment comes first; its
 * completion handler then asks for a controller in the window, and that handler reads the core
 * view. Every path ends in one call to `done`: a step that fails to start, a failed completion, or
 * success with all three interfaces.
 */
#include "shell/win32/web_view_creation.hpp"

#include <utility>

namespace lindvor::shell::win32 {
namespace {

void create_controller(HWND window, ComPtr<ICoreWebView2Environment> environment,
                       std::function<void(HRESULT, WebView)> done) {
  ICoreWebView2Environment* raw = environment.Get();
  const HRESULT started = raw->CreateCoreWebView2Controller(
      window, callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                  [environment = std::move(environment), done](HRESULT result, ICoreWebView2Controller* controller) {
                    WebView made{environment, controller, nullptr};
                    if (SUCCEEDED(result)) result = controller->get_CoreWebView2(made.view.GetAddressOf());
                    done(result, SUCCEEDED(result) ? std::move(made) : WebView{});
                    // The runtime is always told S_OK; the outcome travels through `done`.
                    return S_OK;
                  })
                  .Get());
  if (FAILED(started)) done(started, {});
}

}  // namespace

void create_web_view(HWND window, const std::optional<std::wstring>& data_folder,
                     std::function<void(HRESULT, WebView)> done) {
  const HRESULT started = CreateCoreWebView2EnvironmentWithOptions(
      nullptr, data_folder ? data_folder->c_str() : nullptr, nullptr,
      callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
          [window, done](HRESULT result, ICoreWebView2Environment* environment) {
            if (FAILED(result)) {
              done(result, {});
            } else {
              create_controller(window, environment, done);
            }
            return S_OK;
          })
          .Get());
  if (FAILED(started)) done(started, {});
}

}  // namespace lindvor::shell::win32
