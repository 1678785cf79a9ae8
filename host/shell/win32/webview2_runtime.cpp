#include "shell/win32/webview2_runtime.hpp"

#include <WebView2.h>

#include <cstdio>
#include <memory>

namespace lindvor::shell::win32 {
namespace {

struct CoTaskMemDeleter {
  void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

}  // namespace

std::variant<std::wstring, HRESULT> installed_runtime_version() {
  wchar_t* raw = nullptr;
  const HRESULT result = GetAvailableCoreWebView2BrowserVersionString(nullptr, &raw);
  const std::unique_ptr<wchar_t, CoTaskMemDeleter> version(raw);
  if (FAILED(result)) return result;
  // Some loaders answer success and no version when nothing is installed.
  if (!version) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  return std::wstring(version.get());
}

std::string missing_runtime_description(HRESULT error) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(error));
  return std::string("no WebView2 runtime is installed for this user (") + code + ")";
}

}  // namespace lindvor::shell::win32
