#pragma once
// Whether this user can start a WebView2 runtime.

#include <windows.h>

#include <optional>
#include <string>

namespace lindvor::shell::win32 {

// The HRESULT that says why no web view could start for lack of a runtime; nothing
// when a runtime is installed.
[[nodiscard]] std::optional<HRESULT> missing_runtime();

// What follows "Failed to setup app: " when no runtime can be started.
[[nodiscard]] std::string missing_runtime_description(HRESULT error);

}  // namespace lindvor::shell::win32
