#pragma once
// The file-system command set "fs": read and write a whole text file inside the
// file-system scope. The work runs on the worker pool.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "shell/core/invoke.hpp"

namespace lindvor::shell {

[[nodiscard]] std::unique_ptr<CommandSet> make_fs_command_set();

// A path text or a "file:" URL text as a local path; a path with a "..", an
// unusable URL, gives the reason for refusing it.
[[nodiscard]] std::variant<std::filesystem::path, std::string> resolve_path(std::string_view text);

}  // namespace lindvor::shell
