#pragma once
// Which paths the file commands may touch: the compiled-in scope of the "fs"
// set plus the paths the user chose in a dialog during this run.

#include <filesystem>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "shell/core/acl.hpp"
#include "shell/core/system_files.hpp"

namespace lindvor::shell {

// A path pattern, matched component by component: a component "**" stands for
// any number of components, any other is a glob within one component.
class PathPattern {
 public:
  // A path as the matcher sees it (system_files.hpp).
  using Components = PathComponents;

  // Throws std::invalid_argument when a component is not a valid glob.
  [[nodiscard]] static PathPattern parse(const std::filesystem::path& pattern);
  // Matches `path` and nothing else: wildcard characters in it stand for themselves.
  [[nodiscard]] static PathPattern exact(const Components& path);
  // `folder` followed by "*" (its direct contents) or "**" (everything below it).
  [[nodiscard]] static PathPattern contents(const Components& folder, bool recursive);

  [[nodiscard]] bool matches(const Components& path) const;

  friend bool operator==(const PathPattern&, const PathPattern&) = default;

 private:
  struct AnyDepth {
    friend bool operator==(AnyDepth, AnyDepth) = default;
  };
  using Component = std::variant<AnyDepth, GlobPattern>;
  std::vector<Component> m_components;
};

class FsScope {
 public:
  // Takes the compiled-in global scope of the "fs" set (none: nothing admitted).
  // Throws std::invalid_argument when one of its patterns does not parse.
  explicit FsScope(const AccessAuthority& access);

  // Admits the path as the system reads it and the file it reaches now, symbolic links
  // resolved: what the user chose is that file. A pattern already admitted is not added
  // again. Any thread.
  void admit_file(const std::filesystem::path& path);
  void admit_folder(const std::filesystem::path& path, bool recursive);

  // Both the path as the system reads it and the file it reaches now must be admitted,
  // so a symbolic link cannot lead out of what the user chose. Refused when a deny
  // pattern matches either, or when either cannot be told. Any thread.
  [[nodiscard]] bool is_allowed(const std::filesystem::path& path) const;

  // Allow patterns held, compiled-in ones included. Any thread.
  [[nodiscard]] std::size_t allow_count() const;

 private:
  void admit(std::vector<PathPattern> patterns);
  [[nodiscard]] bool admits(const PathPattern::Components& parts) const;

  std::vector<PathPattern> m_deny;
  mutable std::mutex m_mutex;  // guards m_allow, which only grows
  std::vector<PathPattern> m_allow;
};

}  // namespace lindvor::shell
