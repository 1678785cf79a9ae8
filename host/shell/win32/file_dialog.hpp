#pragma once
// The system's open and save dialogs (the common item dialogs).

#include <windows.h>

#include <optional>
#include <string>

#include "shell/core/dialog_host.hpp"

namespace lindvor::shell::win32 {

// Main thread, in a COM single-threaded apartment. Shows the dialog modal to `owner`
// (none: no owner) and returns once it is closed: the chosen path in UTF-8, or nothing
// when the user cancelled or the dialog could not be shown.
[[nodiscard]] std::optional<std::string> choose_path(HWND owner, const FileDialogRequest& request);

}  // namespace lindvor::shell::win32
