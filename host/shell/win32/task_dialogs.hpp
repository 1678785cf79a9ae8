#pragma once
// The message box and the yes/no question, as task dialogs (Common Controls 6, which
// the executable's manifest selects).

#include <windows.h>

#include <functional>
#include <string>

#include "shell/core/dialog_host.hpp"

namespace lindvor::shell::win32 {

// Main thread only. Shows the message box, modal to `owner` (none: no owner), and
// returns once it is closed with the label of the button that closed it.
[[nodiscard]] std::string show_message_box(HWND owner, const MessageRequest& request);

// Main thread only. Asks a yes/no question modal to `owner` and returns at once; `done`
// gets true for yes, later, on the main thread. Closing the question without an
// answer counts as no.
void ask_yes_no(HWND owner, const std::string& title, const std::string& question, std::function<void(bool)> done);

}  // namespace lindvor::shell::win32
