#include "shell/win32/user_data_folder.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "shell/win32/utf16.hpp"

namespace lindvor::shell::win32 {

std::optional<std::wstring> user_data_folder(std::string_view app_id) {
  PWSTR raw = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &raw);
  const CoTaskMemText folder(raw);
  if (FAILED(result) || !folder) return std::nullopt;
  return std::wstring(folder.get()) + L"\\" + to_utf16(app_id);
}

}  // namespace lindvor::shell::win32
