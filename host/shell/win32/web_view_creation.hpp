#pragma once
// Starting the WebView2 runtime and making a web view in a window. Only a machine
// with the runtime gets past this, so it does nothing but create.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "shell/win32/com.hpp"

namespace lindvor::shell::win32 {

struct WebView {
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
};

// Main thread only. The runtime keeps its profile in `data_folder`, or in its own
// default when there is none. `done` is called once, later, on the main thread:
// with S_OK and the web view, or with the failure.
void create_web_view(HWND window, const std::optional<std::wstring>& data_folder,
                     std::function<void(HRESULT, WebView)> done);

}  // namespace lindvor::shell::win32
