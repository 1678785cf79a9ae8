#include "shell/core/fs_scope.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace lindvor::shell {

namespace {

namespace fs = std::filesystem;

std::string escape_glob(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Symbolic links resolved as far as the path exists, a last link to nothing too
// (a write could create its target), then "." and ".." steps dropped. Nothing when
// a step cannot be examined or the links loop.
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

}  // namespace

// "/a//b" and "/a/b" agree, "/a/./b" does not.
PathPattern::Components PathPattern::components_of(const fs::path& path) {
  Components parts;
  for (const fs::path& part : path) {
    const std::u8string text = part.u8string();
    parts.emplace_back(text.begin(), text.end());
  }
  return parts;
}

PathPattern PathPattern::parse(const fs::path& pattern) {
  PathPattern parsed;
  for (const std::string& part : components_of(pattern)) {
    if (part == "**") {
      parsed.m_components.emplace_back(AnyDepth{});
    } else {
      parsed.m_components.emplace_back(GlobPattern::parse(part));
    }
  }
  return parsed;
}

PathPattern PathPattern::exact(const fs::path& path) {
  PathPattern parsed;
  for (const std::string& part : components_of(path)) {
    parsed.m_components.emplace_back(GlobPattern::parse(escape_glob(part)));
  }
  return parsed;
}

PathPattern PathPattern::contents(const fs::path& folder, bool recursive) {
  PathPattern parsed = exact(folder);
  if (recursive) {
    parsed.m_components.emplace_back(AnyDepth{});
  } else {
    parsed.m_components.emplace_back(GlobPattern::parse("*"));
  }
  return parsed;
}

bool PathPattern::matches(const Components& parts) const {
  // Greedy with one backtrack point per "**", as in single-component globbing.
  std::size_t p = 0;
  std::size_t s = 0;
  std::optional<std::size_t> star;
  std::size_t star_subject = 0;
  const auto component_matches = [&](std::size_t i, const std::string& part) {
    const auto* glob = std::get_if<GlobPattern>(&m_components[i]);
    return glob && glob->matches(part);
  };
  while (s < parts.size()) {
    if (p < m_components.size() && std::holds_alternative<AnyDepth>(m_components[p])) {
      star = p++;
      star_subject = s;
    } else if (p < m_components.size() && component_matches(p, parts[s])) {
      ++p;
      ++s;
    } else if (star) {
      p = *star + 1;
      s = ++star_subject;
    } else {
      return false;
    }
  }
  while (p < m_components.size() && std::holds_alternative<AnyDepth>(m_components[p])) ++p;
  return p == m_components.size();
}

FsScope::FsScope(const AccessAuthority& access) {
  const Scope* global = access.global_scope("fs");
  if (!global) return;
  for (const ScopeEntry& entry : global->deny) m_deny.push_back(PathPattern::parse(entry.path));
  for (const ScopeEntry& entry : global->allow) m_allow.push_back(PathPattern::parse(entry.path));
}

void FsScope::admit_file(const fs::path& path) {
  std::vector<PathPattern> patterns{PathPattern::exact(path)};
  if (const auto real = real_path(path)) patterns.push_back(PathPattern::exact(*real));
  admit(std::move(patterns));
}

void FsScope::admit_folder(const fs::path& path, bool recursive) {
  std::vector<PathPattern> patterns{PathPattern::exact(path), PathPattern::contents(path, recursive)};
  if (const auto real = real_path(path)) {
    patterns.push_back(PathPattern::exact(*real));
    patterns.push_back(PathPattern::contents(*real, recursive));
  }
  admit(std::move(patterns));
}

void FsScope::admit(std::vector<PathPattern> patterns) {
  const std::lock_guard lock(m_mutex);
  for (PathPattern& pattern : patterns) {
    if (std::find(m_allow.begin(), m_allow.end(), pattern) == m_allow.end()) m_allow.push_back(std::move(pattern));
  }
}

bool FsScope::admits(const PathPattern::Components& parts) const {
  const auto matches = [&parts](const PathPattern& pattern) { return pattern.matches(parts); };
  if (std::any_of(m_deny.begin(), m_deny.end(), matches)) return false;
  const std::lock_guard lock(m_mutex);
  return std::any_of(m_allow.begin(), m_allow.end(), matches);
}

bool FsScope::is_allowed(const fs::path& path) const {
  const auto real = real_path(path);
  return real && admits(PathPattern::components_of(path)) && admits(PathPattern::components_of(*real));
}

std::size_t FsScope::allow_count() const {
  const std::lock_guard lock(m_mutex);
  return m_allow.size();
}

}  // namespace lindvor::shell
