/*
 * Asks the shell for the user's local application-data folder and appends the app id, converted to
 * UTF-16, as one more path segment.
 */
#include "shell/win32/user_data_folder.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "shell/win32/unique_handles.hpp"
#include "shell/win32/wide_text.hpp"

namespace lindvor::shell::win32 {

std::optional<std::wstring> user_data_folder(std::string_view app_id) {
  PWSTR raw = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &raw);
  // Owned before any check, so it is freed on every return, the failed one included.
  const CoTaskMemText folder(raw);
  if (FAILED(result) || !folder) return std::nullopt;
  return std::wstring(folder.get()) + L"\\" + utf16_from_utf8(app_id);
}

}  // namespace lindvor::shell::win32
