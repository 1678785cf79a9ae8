#pragma once
// The dialog command set "dialog": open and save dialogs and the message box.
// Its start script makes window.alert show the message box without waiting.
// Dispatched on the main thread, where the dialogs live.

#include <memory>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "shell/core/dialog_host.hpp"
#include "shell/core/invoke.hpp"

namespace lindvor::shell {

[[nodiscard]] std::unique_ptr<CommandSet> make_dialog_command_set();

struct FileDialogOptions {
  FileDialogRequest request;
  bool recursive = false;  // a picked folder is admitted with everything below it
};

// The `options` argument of "open" or "save"; the reason when it is unusable.
[[nodiscard]] std::variant<FileDialogOptions, std::string> parse_file_dialog_options(
    FileDialogKind kind, const nlohmann::json& options);

}  // namespace lindvor::shell
