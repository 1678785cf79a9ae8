#pragma once
// The file-system command set "fs": read and write a whole text file inside the
// file-system scope. The work runs on the worker pool.

#include <memory>

#include "shell/core/invoke.hpp"

namespace lindvor::shell {

[[nodiscard]] std::unique_ptr<CommandSet> make_fs_command_set();

}  // namespace lindvor::shell
