#pragma once
// How this system names a file and puts a new one in the place of an old one: the one
// place where POSIX and Windows must not share rules. Each platform folder implements
// it (shell/gtk for POSIX, shell/win32 for Windows); the build links the one it picks.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace lindvor::shell {

// A path as the file-system scope compares it: its components as UTF-8 texts.
using PathComponents = std::vector<std::string>;

// `path` as the system reads it when it opens a file, links not followed. POSIX: as
// written. Windows: made absolute by the system's rules and spelled \\?\C:\… or
// \\?\UNC\server\share\…, the form in which the system reads a path as it is written.
// Nothing when it names no path, or (Windows) when opening it would reach another file
// than the path it is read as, or when a name in it is not Unicode.
[[nodiscard]] std::optional<std::filesystem::path> system_path(const std::filesystem::path& path);

// The file `path` reaches now: absolute, every link resolved as far as the path exists,
// spelled as system_path spells absolute paths. Nothing when system_path gives nothing,
// a step cannot be examined, links loop, a ".." follows a name that is missing or no
// folder (POSIX, where the system fails such a path; Windows drops both before it opens
// one), or (Windows) a link leads to nothing.
[[nodiscard]] std::optional<std::filesystem::path> real_path(const std::filesystem::path& path);

// A path from the two above, or a compiled-in pattern, split into components.
[[nodiscard]] PathComponents path_components(const std::filesystem::path& path);

// Puts the finished `temporary`, which lies beside `target`, in its place in one step,
// keeping what the system keeps of the file it replaces (POSIX: its mode; Windows: its
// attributes, access rights and streams). A new file gets what a plain create gives it.
// On failure the old file is kept whole and `temporary` is still there.
[[nodiscard]] std::error_code move_into_place(const std::filesystem::path& temporary,
                                              const std::filesystem::path& target);

}  // namespace lindvor::shell
