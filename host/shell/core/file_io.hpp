#pragma once
// Whole-file reads and crash-safe whole-file replacement, with the system's
// error text when something fails.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "shell/core/invoke.hpp"

namespace lindvor::shell {

struct FileFault {
  enum class Stage { open, read, write };
  Stage stage;
  std::string os_text;  // "No such file or directory"
};

[[nodiscard]] std::variant<Bytes, FileFault> read_whole_file(const std::filesystem::path& path);

struct FileCloser {
  void operator()(std::FILE* file) const;
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct TemporaryFile {
  File file;  // open for writing; empty (errno set) when none could be made
  std::filesystem::path path;
};

// A new file in `folder` under a short random name that nobody else can open while it
// is written: on POSIX only its owner may read or write it; on Windows it has the
// folder's access rights and is shared with no other opener.
[[nodiscard]] TemporaryFile create_private_temporary(const std::filesystem::path& folder);

// Writes `bytes` to a new file beside `path`, flushes it to the disk and puts it in
// the place of `path` (move_into_place), so the old content stays whole unless the new
// one is complete. Writes through a symbolic link, and refuses an existing file that
// could not be opened for writing, as writing in place would.
[[nodiscard]] std::optional<FileFault> replace_file(const std::filesystem::path& path,
                                                    std::span<const std::uint8_t> bytes);

// Paths travel as UTF-8 text between page and host.
[[nodiscard]] bool is_utf8(std::string_view text);
[[nodiscard]] std::filesystem::path path_from_utf8(std::string_view text);
[[nodiscard]] std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace lindvor::shell
