/*
 * Converts an open or save request into the dialog's own wide-string terms: a pattern list per
 * filter, the extension a save appends, and the starting folder and name. Each function reads only
 * its arguments and touches no dialog.
 */
#include "shell/win32/file_dialog_setup.hpp"

#include <filesystem>

#include "shell/win32/wide_text.hpp"

namespace lindvor::shell::win32 {

std::vector<FileType> file_types(const std::vector<FileFilter>& filters) {
  std::vector<FileType> types;
  for (const auto& filter : filters) {
    FileType type{utf16_from_utf8(filter.name), {}};
    for (const auto& extension : filter.extensions) {
      // Separators go only between patterns: "ics" then "txt" gives "*.ics;*.txt".
      if (!type.patterns.empty()) type.patterns += L';';
      type.patterns += L"*." + utf16_from_utf8(extension);
    }
    types.push_back(std::move(type));
  }
  return types;
}

std::wstring default_extension(const std::vector<FileFilter>& filters) {
  if (filters.empty() || filters.front().extensions.empty()) return {};
  const std::string& first = filters.front().extensions.front();
  if (first.find_first_of("*?") != std::string::npos) return {};
  return utf16_from_utf8(first);
}

StartLocation start_location(const FileDialogRequest& request) {
  if (!request.default_path || request.default_path->empty()) return {};
  const std::filesystem::path path(utf16_from_utf8(*request.default_path));
  // A bare name such as "plan.ics" has no parent path; an open request ignores it.
  if (!path.has_parent_path()) {
    if (request.kind == FileDialogKind::open) return {};
    return {{}, path.filename().wstring()};
  }
  return {path.parent_path().wstring(), path.filename().wstring()};
}

}  // namespace lindvor::shell::win32
