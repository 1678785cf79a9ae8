// Windows file naming and replacement, by the system's own rules rather than MinGW's
// std::filesystem, which reads \\server\share\x and \\?\C:\x as paths on the current drive.
#include "shell/core/system_files.hpp"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "shell/win32/unique_handles.hpp"

namespace lindvor::shell {

namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view verbatim_prefix = L"\\\\?\\";

// Runs a call that fills a buffer and answers the length it needs when the buffer is too
// small, until the text fits. Nothing when the call fails.
template <typename Fill>
std::optional<std::wstring> filled_text(Fill fill) {
  std::wstring text(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) return std::nullopt;
    const bool fits = length < text.size();
    text.resize(length);
    if (fits) return text;
  }
}

// A full path in the verbatim form, in which the system reads a path as it is written.
std::wstring verbatim(std::wstring full) {
  if (full.starts_with(verbatim_prefix)) return full;
  if (full.starts_with(L"\\\\.\\")) {  // a device path names what the verbatim one names
    full[2] = L'?';
    return full;
  }
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return std::wstring(verbatim_prefix) + full;
}

// Where a verbatim path's steps below its root begin: after \\?\C:\ or \\?\UNC\server\share\.
std::size_t root_length(std::wstring_view path) {
  std::size_t end = verbatim_prefix.size();
  const int steps = path.substr(end).starts_with(L"UNC\\") ? 3 : 1;
  for (int step = 0; step < steps && end < path.size(); ++step) {
    end = path.find(L'\\', end);
    end = end == std::wstring_view::npos ? path.size() : end + 1;
  }
  return end;
}

// Lone surrogates have no UTF-8 form, so a name holding one cannot be compared exactly.
bool is_unicode(std::wstring_view text) {
  return text.empty() || WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                             nullptr, 0, nullptr, nullptr) > 0;
}

std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::string out(WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  return out;
}

// The name under which the system knows the file or folder at `path`, links followed.
std::optional<std::wstring> final_path(const std::wstring& path) {
  // No access asked: naming a file needs none. Backup semantics open folders too.
  const HANDLE opened = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return std::nullopt;
  const win32::UniqueHandle file(opened);
  return filled_text([&file](wchar_t* buffer, DWORD size) {
    return GetFinalPathNameByHandleW(file.get(), buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
}

bool is_missing(DWORD error) {
  // A name the system cannot hold names nothing, as a name it does not find.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

}  // namespace

std::optional<fs::path> system_path(const fs::path& path) {
  const std::wstring& text = path.native();
  // The system reads a path only as far as a NUL; the rest is kept as written, so that
  // such a path stays itself (and opening it fails).
  const std::size_t nul = std::min(text.find(L'\0'), text.size());
  std::wstring head = text.substr(0, nul);
  // \??\C:\x reaches C:\x when opened, yet reads as a folder "??" on the current drive.
  if (head.starts_with(L"\\??\\")) return std::nullopt;
  if (!head.starts_with(verbatim_prefix)) {
    const auto full = filled_text([&head](wchar_t* buffer, DWORD size) {
      return GetFullPathNameW(head.c_str(), size, buffer, nullptr);
    });
    if (!full) return std::nullopt;
    head = verbatim(*full);
  }
  head += text.substr(nul);
  if (!is_unicode(head)) return std::nullopt;
  return fs::path(std::move(head));
}

// The longest part of the path that exists is named by the system; the steps below it
// follow as written.
std::optional<fs::path> real_path(const fs::path& path) {
  const auto spelled = system_path(path);
  if (!spelled) return std::nullopt;
  std::wstring at = spelled->native();
  const std::size_t root = root_length(at);
  std::vector<std::wstring> below;  // the last step first
  const auto step_up = [&at, &below, root] {
    const std::size_t cut = at.rfind(L'\\');
    below.push_back(at.substr(cut + 1));
    at.resize(std::max(cut, root));
  };
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  while (true) {
    if (at.find(L'\0') == std::wstring::npos) {
      // These are a link's own attributes, so a link to nothing is found here and then
      // fails to be followed.
      attributes = GetFileAttributesW(at.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES) break;
      if (!is_missing(GetLastError())) return std::nullopt;
    }
    if (at.size() <= root) return std::nullopt;  // not even the root is there
    step_up();
  }
  // A whole path that is no link lies in its folder under the name it was given, so the
  // folder alone is named: the file itself need not be opened (and Wine names no path
  // longer than MAX_PATH).
  if (below.empty() && at.size() > root && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) step_up();
  auto real = final_path(at);
  if (!real) return std::nullopt;
  for (auto step = below.rbegin(); step != below.rend(); ++step) {
    if (!real->ends_with(L'\\')) *real += L'\\';
    *real += *step;
  }
  if (!is_unicode(*real)) return std::nullopt;
  return fs::path(std::move(*real));
}

// \\?\C:\a\b is "C:", "a", "b" and \\?\UNC\server\share\a is "UNC", "server", "share",
// "a": split at every backslash, so two system paths agree only where their texts do.
PathComponents path_components(const fs::path& path) {
  std::wstring_view text = path.native();
  if (text.starts_with(verbatim_prefix)) text.remove_prefix(verbatim_prefix.size());
  PathComponents parts;
  while (true) {
    const std::size_t cut = text.find(L'\\');
    parts.push_back(utf8(text.substr(0, cut)));
    if (cut == std::wstring_view::npos) return parts;
    text.remove_prefix(cut + 1);
  }
}

std::error_code move_into_place(const fs::path& temporary, const fs::path& target) {
  if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
    // Nothing to keep; and a file that appeared meanwhile is not replaced unseen.
    if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
    return last_error();
  }
  // Without a backup name, a replace that fails halfway can leave the old file under no name.
  const fs::path backup = fs::path(temporary).replace_extension(L".old");
  // A share that keeps no access rights must still take the save: merge errors are ignored.
  if (ReplaceFileW(target.c_str(), temporary.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                   nullptr)) {
    DeleteFileW(backup.c_str());
    return {};
  }
  const std::error_code error = last_error();
  // The old file went to the backup name, and the new one could not take its place.
  if (error.value() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
  }
  return error;
}

}  // namespace lindvor::shell
