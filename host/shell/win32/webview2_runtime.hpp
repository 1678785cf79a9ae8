#pragma once
// Whether this user can start a WebView2 runtime.

#include <windows.h>

#include <string>
#include <variant>

namespace lindvor::shell::win32 {

// The version of the runtime that a web view would start, or the HRESULT that says why
// there is none.
[[nodiscard]] std::variant<std::wstring, HRESULT> installed_runtime_version();

// What follows "Failed to setup app: " when no runtime can be started.
[[nodiscard]] std::string missing_runtime_description(HRESULT error);

}  // namespace lindvor::shell::win32
