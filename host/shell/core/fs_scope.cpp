/*
 * Decides which paths the file commands may reach. At construction the "fs" global scope's deny
 * and allow patterns are parsed. admit_file and admit_folder then add exact-path patterns at run
 * time, for both the path's system spelling and its resolved form. is_allowed requires both forms
 * to pass, and a matching deny pattern always wins over allow. m_allow is read and grown under
 * m_mutex. m_deny is written only in the constructor and is read without the lock.
 */
#include "shell/core/fs_scope.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "shell/core/system_files.hpp"

namespace lindvor::shell {

namespace {

namespace fs = std::filesystem;

// Puts a backslash before each glob metacharacter, so "a*b" becomes "a\*b" and matches only
// itself.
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

PathPattern PathPattern::parse(const fs::path& pattern) {
  PathPattern parsed;
  for (const std::string& part : path_components(pattern)) {
    // Only a whole component "**" means any depth; a component such as "a**" goes to the glob
    // parser.
    if (part == "**") {
      parsed.m_components.emplace_back(AnyDepth{});
    } else {
      parsed.m_components.emplace_back(GlobPattern::parse(part));
    }
  }
  return parsed;
}

PathPattern PathPattern::exact(const Components& path) {
  PathPattern parsed;
  for (const std::string& part : path) {
    parsed.m_components.emplace_back(GlobPattern::parse(escape_glob(part)));
  }
  return parsed;
}

PathPattern PathPattern::contents(const Components& folder, bool recursive) {
  PathPattern parsed = exact(folder);
  if (recursive) {
    // "**" also matches zero components, so the recursive form matches the folder itself too.
    parsed.m_components.emplace_back(AnyDepth{});
  } else {
    parsed.m_components.emplace_back(GlobPattern::parse("*"));
  }
  return parsed;
}

// Trace of [home, **, *.txt] against [home, a, x.txt]: "home" matches. "**" records star=1 at s=1.
// "*.txt" fails on "a", so p goes back to 2 and s to 2. "x.txt" matches, p reaches 3, and the
// match succeeds.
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
      // On a mismatch, the last "**" absorbs one more subject component and matching resumes just
      // after it.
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
  // Without a global scope both lists stay empty, so every path is refused until one is admitted.
  if (!global) return;
  for (const ScopeEntry& entry : global->deny) m_deny.push_back(PathPattern::parse(entry.path));
  for (const ScopeEntry& entry : global->allow) m_allow.push_back(PathPattern::parse(entry.path));
}

void FsScope::admit_file(const fs::path& path) {
  std::vector<PathPattern> patterns;
  for (const auto& spelling : {system_path(path), real_path(path)}) {
    // A spelling that cannot be obtained adds no pattern.
    if (spelling) patterns.push_back(PathPattern::exact(path_components(*spelling)));
  }
  admit(std::move(patterns));
}

void FsScope::admit_folder(const fs::path& path, bool recursive) {
  std::vector<PathPattern> patterns;
  for (const auto& spelling : {system_path(path), real_path(path)}) {
    if (!spelling) continue;
    const PathComponents folder = path_components(*spelling);
    // The folder itself is admitted alongside its contents.
    patterns.push_back(PathPattern::exact(folder));
    patterns.push_back(PathPattern::contents(folder, recursive));
  }
  admit(std::move(patterns));
}

void FsScope::admit(std::vector<PathPattern> patterns) {
  const std::lock_guard lock(m_mutex);
  for (PathPattern& pattern : patterns) {
    // Equal patterns are skipped, so choosing the same path again does not grow the list.
    if (std::find(m_allow.begin(), m_allow.end(), pattern) == m_allow.end()) m_allow.push_back(std::move(pattern));
  }
}

bool FsScope::admits(const PathPattern::Components& parts) const {
  const auto matches = [&parts](const PathPattern& pattern) { return pattern.matches(parts); };
  // Deny patterns are tested first, and any match refuses whatever the allow list holds.
  if (std::any_of(m_deny.begin(), m_deny.end(), matches)) return false;
  const std::lock_guard lock(m_mutex);
  return std::any_of(m_allow.begin(), m_allow.end(), matches);
}

bool FsScope::is_allowed(const fs::path& path) const {
  const auto spelled = system_path(path);
  const auto real = real_path(path);
  // Short-circuits: both spellings must be obtainable and both must be admitted. For example, a
  // link inside an admitted folder whose target lies outside it fails on the resolved form.
  return spelled && real && admits(path_components(*spelled)) && admits(path_components(*real));
}

std::size_t FsScope::allow_count() const {
  const std::lock_guard lock(m_mutex);
  return m_allow.size();
}

}  // namespace lindvor::shell
