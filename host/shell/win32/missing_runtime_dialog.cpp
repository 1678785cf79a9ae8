#include "shell/win32/missing_runtime_dialog.hpp"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

namespace lindvor::shell::win32 {
namespace {

#define LINDVOR_DOWNLOAD_URL L"https://developer.microsoft.com/microsoft-edge/webview2/"

constexpr const wchar_t* text =
    L"Could not find the WebView2 Runtime.\n\n"
    L"Make sure it is installed or download it from <A HREF=\"" LINDVOR_DOWNLOAD_URL L"\">" LINDVOR_DOWNLOAD_URL L"</A>\n\n"
    L"You may have it installed on another user account, but it is not available for this one.";

HRESULT CALLBACK on_notification(HWND dialog, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
  if (notification == TDN_HYPERLINK_CLICKED) {
    ShellExecuteW(dialog, L"open", reinterpret_cast<const wchar_t*>(lparam), nullptr, nullptr, SW_SHOWNORMAL);
  }
  return S_OK;  // keeps the dialog open after a link
}

}  // namespace

void show_missing_runtime_dialog() {
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = L"Error";
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = text;
  config.pfCallback = &on_notification;
  // Should the dialog fail to show, the start fails all the same, with its line on
  // standard error.
  static_cast<void>(TaskDialogIndirect(&config, nullptr, nullptr, nullptr));
}

}  // namespace lindvor::shell::win32
