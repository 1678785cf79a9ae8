/*
 * Detects an installed WebView2 runtime by asking for its version with no browser folder given,
 * and words the error shown when none is found.
 */
#include "shell/win32/webview2_runtime.hpp"

#include <WebView2.h>

#include "shell/win32/hresult_text.hpp"
#include "shell/win32/unique_handles.hpp"

namespace lindvor::shell::win32 {

std::optional<HRESULT> missing_runtime() {
  wchar_t* raw = nullptr;
  const HRESULT result = GetAvailableCoreWebView2BrowserVersionString(nullptr, &raw);
  // Owned before any check, so the version text is freed whatever the result.
  const CoTaskMemText version(raw);
  if (FAILED(result)) return result;
  // Some loaders answer success and no version when nothing is installed.
  if (!version) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  return std::nullopt;
}

std::string missing_runtime_description(HRESULT error) {
  return "no WebView2 runtime is installed for this user (" + hresult_code(error) + ")";
}

}  // namespace lindvor::shell::win32
