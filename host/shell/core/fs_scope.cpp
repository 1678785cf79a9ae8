#include "shell/core/fs_scope.hpp"

#include <algorithm>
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

void FsScope::admit_file(const fs::path& path) { admit({PathPattern::exact(path)}); }

void FsScope::admit_folder(const fs::path& path, bool recursive) {
  admit({PathPattern::exact(path), PathPattern::contents(path, recursive)});
}

void FsScope::admit(std::vector<PathPattern> patterns) {
  const std::lock_guard lock(m_mutex);
  m_allow.insert(m_allow.end(), std::make_move_iterator(patterns.begin()),
                 std::make_move_iterator(patterns.end()));
}

bool FsScope::is_allowed(const fs::path& path) const {
  const PathPattern::Components parts = PathPattern::components_of(path);
  const auto matches = [&parts](const PathPattern& pattern) { return pattern.matches(parts); };
  if (std::any_of(m_deny.begin(), m_deny.end(), matches)) return false;
  const std::lock_guard lock(m_mutex);
  return std::any_of(m_allow.begin(), m_allow.end(), matches);
}

}  // namespace lindvor::shell
