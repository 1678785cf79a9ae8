// POSIX file naming and replacement, through the standard library alone.
#include "shell/core/system_files.hpp"

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace lindvor::shell {

namespace {

namespace fs = std::filesystem;

// What a plain create gives a new file: 0666 less the umask, which only the process
// status tells without changing it. Nothing where that is unknown.
std::optional<fs::perms> new_file_permissions() {
  std::ifstream status("/proc/self/status");
  constexpr std::string_view field = "Umask:";
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with(field)) continue;
    const char* digits = line.c_str() + field.size();
    char* end = nullptr;
    const unsigned long mask = std::strtoul(digits, &end, 8);
    if (end == digits) return std::nullopt;
    return static_cast<fs::perms>(0666UL & ~mask);
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> system_path(const fs::path& path) { return path; }

// Symbolic links resolved as far as the path exists, a last link to nothing too (a write
// could create its target), then "." and ".." steps dropped.
std::optional<fs::path> real_path(const fs::path& path) {
  constexpr int max_links = 40;
  std::error_code error;
  fs::path real = fs::weakly_canonical(path, error);
  const auto is_link = [](const fs::path& at) {
    std::error_code missing;  // nothing there: not a link
    return fs::is_symlink(fs::symlink_status(at, missing));
  };
  for (int links = 0; !error && is_link(real); ++links) {
    if (links == max_links) return std::nullopt;
    const fs::path target = fs::read_symlink(real, error);
    if (!error) real = fs::weakly_canonical(real.parent_path() / target, error);
  }
  if (error) return std::nullopt;
  return real;
}

// "/a//b" and "/a/b" agree, "/a/./b" does not.
PathComponents path_components(const fs::path& path) {
  PathComponents parts;
  for (const fs::path& part : path) {
    const std::u8string text = part.u8string();
    parts.emplace_back(text.begin(), text.end());
  }
  return parts;
}

std::error_code move_into_place(const fs::path& temporary, const fs::path& target) {
  std::error_code missing;  // nothing there yet: a new file
  const fs::file_status existing = fs::status(target, missing);
  // Private while it filled; the lasting mode (the old file's, else a new file's) only now.
  const auto mode = fs::exists(existing) ? existing.permissions() : new_file_permissions();
  std::error_code error;
  if (mode) {
    fs::permissions(temporary, *mode, error);
    if (error) return error;
  }
  fs::rename(temporary, target, error);
  return error;
}

}  // namespace lindvor::shell
