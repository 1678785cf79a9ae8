#pragma once
// The shell's build-and-run on Windows, with the WebView2 runtime handed in, so that a
// test can run the whole start against fakes of the runtime.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "shell/core/app_builder.hpp"
#include "shell/core/app_context.hpp"
#include "shell/win32/web_view_creation.hpp"

namespace lindvor::shell::win32 {

struct WebView2Runtime {
  std::function<std::optional<HRESULT>()> missing;  // as missing_runtime
  std::function<void(HWND, const std::optional<std::wstring>&, std::function<void(HRESULT, WebView)>)>
      create_web_view;  // as create_web_view
};

// As shell::build_and_run, with `runtime` in place of the installed one.
[[nodiscard]] int build_and_run(AppBuilder builder, AppContext context, const WebView2Runtime& runtime);

}  // namespace lindvor::shell::win32
