#pragma once
// Command permissions: the compiled-in grant table of the window, the permission
// manifests it was resolved from, and the authority that answers whether a call
// may run.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/core/invoke.hpp"

namespace lindvor::shell {

// A glob over labels and URLs: `*` any run of bytes, `?` one byte, `[...]` a set
// (ranges, leading `!` negates), `\` takes the next byte literally. Parsed once.
class GlobPattern {
 public:
  // Throws std::invalid_argument for an unclosed set, a reversed range or a trailing `\`.
  [[nodiscard]] static GlobPattern parse(std::string_view text);

  [[nodiscard]] bool matches(std::string_view subject) const;
  [[nodiscard]] const std::string& text() const { return m_text; }

  friend bool operator==(const GlobPattern& a, const GlobPattern& b) { return a.m_text == b.m_text; }

 private:
  struct Token {
    enum class Kind { literal, any_one, any_run, set };
    Kind kind = Kind::literal;
    std::uint8_t byte = 0;                                      // literal
    std::vector<std::pair<std::uint8_t, std::uint8_t>> ranges;  // set, inclusive
    bool negated = false;                                       // set
  };

  GlobPattern() = default;
  std::string m_text;
  std::vector<Token> m_tokens;
};

// Where a grant applies: the page served from the embedded files, or a remote
// page whose URL matches the pattern.
struct ExecutionContext {
  OriginKind kind = OriginKind::local;
  std::optional<GlobPattern> url_pattern;  // remote only

  [[nodiscard]] static ExecutionContext local() { return {}; }
  [[nodiscard]] static ExecutionContext remote(GlobPattern url) {
    return {OriginKind::remote, std::move(url)};
  }
  [[nodiscard]] bool matches(const Origin& origin) const;

  friend bool operator==(const ExecutionContext&, const ExecutionContext&) = default;
};

struct CommandGrant {
  std::optional<std::uint64_t> scope_id;  // key into GrantTable::command_scopes
  std::vector<GlobPattern> windows;
  std::vector<GlobPattern> webviews;
  ExecutionContext context;

  friend bool operator==(const CommandGrant&, const CommandGrant&) = default;
};

// A path pattern: a location variable alone, or followed by "/*" or "/**".
struct ScopeEntry {
  std::string path;
  friend bool operator==(const ScopeEntry&, const ScopeEntry&) = default;
};

struct Scope {
  std::vector<ScopeEntry> allow;
  std::vector<ScopeEntry> deny;
  friend bool operator==(const Scope&, const Scope&) = default;
};

using CommandGrants = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct GrantTable {
  CommandGrants allowed_commands;  // full names: "plugin:<set>|<command>"
  CommandGrants denied_commands;
  std::map<std::uint64_t, Scope> command_scopes;
  std::map<std::string, Scope, std::less<>> global_scopes;  // by command-set name
  bool check_own_commands = false;

  friend bool operator==(const GrantTable&, const GrantTable&) = default;
};

struct CommandPermission {
  std::string identifier;
  std::vector<std::string> allowed_commands;  // bare command names of the set
  std::vector<std::string> denied_commands;
  std::optional<std::vector<ScopeEntry>> scope_allow;
  std::optional<std::vector<ScopeEntry>> scope_deny;

  friend bool operator==(const CommandPermission&, const CommandPermission&) = default;
};

// Members name permissions or groups of the same manifest, or "<manifest key>:<id>".
struct PermissionGroup {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;

  friend bool operator==(const PermissionGroup&, const PermissionGroup&) = default;
};

struct PermissionManifest {
  PermissionGroup default_group;
  std::map<std::string, CommandPermission, std::less<>> permissions;
  std::map<std::string, PermissionGroup, std::less<>> groups;
  std::optional<nlohmann::json> scope_schema;

  friend bool operator==(const PermissionManifest&, const PermissionManifest&) = default;
};

// Keyed by command-set key: "core", "core:app", ..., "dialog", "fs".
using ManifestMap = std::map<std::string, PermissionManifest, std::less<>>;

// Owns the grant table and, unread at run time, the manifests it came from.
// Immutable after construction.
class AccessAuthority {
 public:
  AccessAuthority(ManifestMap manifests, GrantTable table);

  // The grants of `command` that match the caller, in table order; nothing when refused.
  [[nodiscard]] std::optional<std::vector<CommandGrant>> resolve_access(
      std::string_view command, std::string_view window_label,
      std::string_view webview_label, const Origin& origin) const;
  [[nodiscard]] const Scope* global_scope(std::string_view set_name) const;  // "fs"
  // The scope a grant names through its scope_id; nullptr when there is none.
  [[nodiscard]] const Scope* command_scope(std::uint64_t scope_id) const;
  [[nodiscard]] bool check_own_commands() const { return m_table.check_own_commands; }

  [[nodiscard]] const GrantTable& table() const { return m_table; }
  [[nodiscard]] const ManifestMap& manifests() const { return m_manifests; }

  friend bool operator==(const AccessAuthority&, const AccessAuthority&) = default;

 private:
  ManifestMap m_manifests;
  GrantTable m_table;
};

}  // namespace lindvor::shell
