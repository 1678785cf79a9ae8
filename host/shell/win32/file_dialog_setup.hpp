#pragma once
// What an open or save request asks of the common item dialog, in its own terms.

#include <string>
#include <vector>

#include "shell/core/dialog_host.hpp"

namespace lindvor::shell::win32 {

// One entry of the dialog's file types: the filter's name as the label, its extensions
// as a pattern list ("*.ics;*.txt").
struct FileType {
  std::wstring label;
  std::wstring patterns;

  bool operator==(const FileType&) const = default;
};

[[nodiscard]] std::vector<FileType> file_types(const std::vector<FileFilter>& filters);

// What the save dialog adds to a name typed without one: the first filter's first
// extension. Empty when there is none, or when it is a pattern ("*") rather than an
// extension.
[[nodiscard]] std::wstring default_extension(const std::vector<FileFilter>& filters);

// Where the dialog opens and the name it proposes; empty: the system's choice.
struct StartLocation {
  std::wstring folder;
  std::wstring name;

  bool operator==(const StartLocation&) const = default;
};

// Save: a bare file name is proposed as the name, a path with a folder also opens that
// folder. Open: only a path with a folder counts, opening the folder with the name in it.
[[nodiscard]] StartLocation start_location(const FileDialogRequest& request);

}  // namespace lindvor::shell::win32
