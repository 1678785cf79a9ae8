// POSIX file naming, through the standard library alone.
#include "shell/core/system_files.hpp"

namespace lindvor::shell {

namespace fs = std::filesystem;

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

}  // namespace lindvor::shell
