#pragma once
// The dialog command set "dialog": open and save dialogs and the message box.
// Its start script makes window.alert show the message box without waiting.
// Dispatched on the main thread, where the dialogs live.

#include <memory>

#include "shell/core/invoke.hpp"

namespace lindvor::shell {

[[nodiscard]] std::unique_ptr<CommandSet> make_dialog_command_set();

}  // namespace lindvor::shell
