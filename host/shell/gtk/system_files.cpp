// POSIX file naming and replacement, through the standard library alone.
#include "shell/core/system_files.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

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

// Walked a step at a time as the system walks it, so a link is followed before a ".."
// steps back from where it leads. Past a name that is missing or no folder the rest is
// only named (a save may create the last step), and a ".." there reaches nothing: the
// system cannot step back from that name.
std::optional<fs::path> real_path(const fs::path& path) {
  constexpr int max_links = 40;  // as many as the system follows
  if (path.empty()) return std::nullopt;
  std::error_code error;
  fs::path real = path.is_absolute() ? path.root_path() : fs::current_path(error);
  if (error) return std::nullopt;
  std::vector<fs::path> ahead;  // the next step last
  const auto walk_next = [&ahead](const fs::path& steps) {
    const auto first = ahead.size();
    for (const fs::path& step : steps.relative_path()) ahead.push_back(step);
    std::reverse(ahead.begin() + static_cast<std::ptrdiff_t>(first), ahead.end());
  };
  walk_next(path);
  bool beyond = false;  // past a name that is missing or no folder
  for (int links = 0; !ahead.empty();) {
    const fs::path step = std::move(ahead.back());
    ahead.pop_back();
    if (step == "..") {
      if (beyond) return std::nullopt;
      real = real.parent_path();
      continue;
    }
    if (step.empty() || step == ".") {
      if (beyond) real /= "";  // kept, so the system still asks for a folder there
      continue;
    }
    real /= step;
    if (beyond) continue;
    const fs::file_status status = fs::symlink_status(real, error);
    if (!fs::status_known(status)) return std::nullopt;
    if (!fs::is_symlink(status)) {
      beyond = !fs::is_directory(status);
      continue;
    }
    if (++links > max_links) return std::nullopt;
    const fs::path target = fs::read_symlink(real, error);
    if (error) return std::nullopt;
    real = target.is_absolute() ? target.root_path() : real.parent_path();
    walk_next(target);
  }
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
