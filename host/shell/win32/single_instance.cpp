#include "shell/win32/single_instance.hpp"

#include <windows.h>

#include "shell/win32/unique_handles.hpp"
#include "shell/win32/wide_text.hpp"

namespace lindvor::shell::win32 {
namespace {

void bring_to_front(HWND window) {
  // Asynchronous: a first instance that hangs must not hang this one too.
  if (IsIconic(window)) ShowWindowAsync(window, SW_RESTORE);
  // Allowed here: the user has just started this process, so it may still set the
  // foreground window, which the first instance, in the background, may not.
  SetForegroundWindow(window);
}

}  // namespace

bool claim_single_instance(std::string_view app_id, std::wstring_view window_class) {
  // "Local\": the session's own namespace, so each session runs one instance.
  const std::wstring name = L"Local\\" + utf16_from_utf8(app_id) + L".instance";
  UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
  if (!mutex) return true;
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    // Kept open until the process ends; the system then lets go of it.
    static_cast<void>(mutex.release());
    return true;
  }
  if (HWND window = FindWindowW(std::wstring(window_class).c_str(), nullptr)) bring_to_front(window);
  return false;
}

}  // namespace lindvor::shell::win32
