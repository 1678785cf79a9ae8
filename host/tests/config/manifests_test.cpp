/*
 * Pins the permission manifests that build_manifests produces and checks build_grant_table against
 * an independent resolution. Resolver walks default groups, named groups and permissions across
 * manifests. It turns each permission's allowed and denied commands into "plugin:<set>|<command>"
 * grants for the window main. The grant-table test compares Resolver's result for five roots with
 * the shipped table. The other tests fix the manifest keys, sizes, identifiers, group membership,
 * chosen permissions, fs scope paths and default-group order.
 */
#include "config/manifests.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/grant_table.hpp"
#include "param_name.hpp"

namespace {

using lindvor::config::build_grant_table;
using lindvor::config::build_manifests;
using namespace lindvor::shell;

// Built once during static initialisation and shared by every test in the file.
const ManifestMap manifests = build_manifests();

const PermissionManifest& manifest(const std::string& key) { return manifests.at(key); }

// Follows groups down to permissions the way a capability resolver would, and
// builds the table those permissions grant to the window "main".
class Resolver {
 public:
  // Roots are (manifest key, id) pairs. The empty fs global scope is added whatever the roots are,
  // to match the shipped table.
  GrantTable resolve(const std::vector<std::pair<std::string, std::string>>& roots) {
    for (const auto& [key, id] : roots) visit(key, id);
    table.global_scopes.emplace("fs", Scope{});
    return table;
  }

 private:
  void visit(const std::string& key, const std::string& id) {
    const PermissionManifest& m = manifests.at(key);
    // "core:window" becomes "window" in command names, so set_title is granted as
    // "plugin:window|set_title"; "fs" and "dialog" stay as they are.
    const std::string set = key.starts_with("core:") ? key.substr(5) : key;
    // "default" means the manifest's default group and a group id means that group's members; any
    // other id is looked up as a permission.
    if (id == "default") return visit_members(key, m.default_group);
    if (const auto group = m.groups.find(id); group != m.groups.end()) return visit_members(key, group->second);
    const CommandPermission& permission = m.permissions.at(id);
    // One grant is pushed per visit, so a command reached by two paths ends up with two grants.
    for (const auto& command : permission.allowed_commands) table.allowed_commands["plugin:" + set + "|" + command].push_back(grant());
    for (const auto& command : permission.denied_commands) table.denied_commands["plugin:" + set + "|" + command].push_back(grant());
    if (permission.scope_allow || permission.scope_deny) {
      // The key is the count so far: the first scoped permission gets 0, the next 1.
      table.command_scopes.emplace(table.command_scopes.size(), Scope{permission.scope_allow.value_or(std::vector<ScopeEntry>{}),
                                                                      permission.scope_deny.value_or(std::vector<ScopeEntry>{})});
    }
  }

  void visit_members(const std::string& key, const PermissionGroup& group) {
    for (const std::string& member : group.members) {
      // rfind splits at the last ':', so "core:path:default" gives owner "core:path" and id
      // "default". A member without ':' stays in the current manifest.
      const auto colon = member.rfind(':');
      if (colon == std::string::npos) {
        visit(key, member);
      } else {
        visit(member.substr(0, colon), member.substr(colon + 1));
      }
    }
  }

  // Grants only to window label main, with no webview labels, no scope id and the local context.
  static CommandGrant grant() { return {std::nullopt, {GlobPattern::parse("main")}, {}, ExecutionContext::local()}; }

  GrantTable table;
};

// The keys are compared in order, so the map must iterate in exactly this sorted order; the
// "__app-acl__" entry must not appear.
TEST(manifests, hold_exactly_the_twelve_command_set_keys) {
  std::vector<std::string> keys;
  for (const auto& [key, _] : manifests) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                                            "core:resources", "core:tray", "core:webview", "core:window", "dialog", "fs"}));
  EXPECT_FALSE(manifests.contains("__app-acl__"));
}

struct Sizes {
  std::size_t permissions;
  std::size_t groups;
  std::size_t default_members;
};

// Only fs has named groups (151). The per-key permission counts add up to 476: 30 + 8 + 10 + 44 +
// 16 + 2 + 24 + 36 + 156 + 10 + 140. Only allow scope entries are counted.
TEST(manifests, have_the_fixed_sizes) {
  const std::map<std::string, Sizes> expected = {
      {"core", {0, 0, 9}},          {"core:app", {30, 0, 8}},       {"core:event", {8, 0, 4}},
      {"core:image", {10, 0, 5}},   {"core:menu", {44, 0, 22}},     {"core:path", {16, 0, 8}},
      {"core:resources", {2, 0, 1}}, {"core:tray", {24, 0, 12}},     {"core:webview", {36, 0, 4}},
      {"core:window", {156, 0, 28}}, {"dialog", {10, 0, 3}},         {"fs", {140, 151, 3}},
  };
  std::size_t permissions = 0, groups = 0, scope_entries = 0;
  for (const auto& [key, m] : manifests) {
    SCOPED_TRACE(key);
    EXPECT_EQ(m.permissions.size(), expected.at(key).permissions);
    EXPECT_EQ(m.groups.size(), expected.at(key).groups);
    EXPECT_EQ(m.default_group.members.size(), expected.at(key).default_members);
    EXPECT_EQ(m.scope_schema, std::nullopt);
    permissions += m.permissions.size();
    groups += m.groups.size();
    for (const auto& [_, p] : m.permissions) scope_entries += p.scope_allow ? p.scope_allow->size() : 0;
  }
  EXPECT_EQ(permissions, 476u);
  EXPECT_EQ(groups, 151u);
  EXPECT_EQ(scope_entries, 145u);
}

// Each default group is called "default" with no description. Map keys equal the stored
// identifiers. No permission both allows and denies commands, and none has deny scopes.
TEST(manifests, identifiers_equal_keys_and_groups_have_no_description) {
  for (const auto& [key, m] : manifests) {
    SCOPED_TRACE(key);
    EXPECT_EQ(m.default_group.identifier, "default");
    EXPECT_EQ(m.default_group.description, "");
    for (const auto& [id, p] : m.permissions) {
      EXPECT_EQ(p.identifier, id);
      EXPECT_TRUE(p.allowed_commands.empty() || p.denied_commands.empty()) << id;
      EXPECT_EQ(p.scope_deny, std::nullopt) << id;
    }
    for (const auto& [id, g] : m.groups) {
      EXPECT_EQ(g.identifier, id);
      EXPECT_EQ(g.description, "");
    }
  }
}

// Members are split into owner and id just as Resolver splits them. "default" is accepted without
// a lookup, since it names the default group rather than a map entry.
TEST(manifests, every_group_member_names_an_existing_entry) {
  for (const auto& [key, m] : manifests) {
    auto members = m.default_group.members;
    for (const auto& [_, g] : m.groups) members.insert(members.end(), g.members.begin(), g.members.end());
    for (const std::string& member : members) {
      const auto colon = member.rfind(':');
      const std::string owner = colon == std::string::npos ? key : member.substr(0, colon);
      const std::string id = colon == std::string::npos ? member : member.substr(colon + 1);
      const PermissionManifest& target = manifest(owner);
      EXPECT_TRUE(id == "default" || target.permissions.contains(id) || target.groups.contains(id))
          << key << " names " << member;
    }
  }
}

struct PermissionCase {
  const char* manifest;
  const char* id;
  std::vector<std::string> allowed;
  std::vector<std::string> denied;
};

class manifest_permission : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(manifest_permission, allows_and_denies_its_commands) {
  const PermissionCase& c = GetParam();
  const CommandPermission& p = manifest(c.manifest).permissions.at(c.id);
  EXPECT_EQ(p.allowed_commands, c.allowed);
  EXPECT_EQ(p.denied_commands, c.denied);
  EXPECT_EQ(p.scope_allow, std::nullopt);
}

// allow-ask and allow-confirm both grant the single command message. allow-write-file also grants
// open and write. deny-read-text-file-lines denies only the first of the two commands its allow
// twin grants. deny-webview-data-linux and scope hold no commands and no allow scope.
INSTANTIATE_TEST_SUITE_P(
    cases, manifest_permission,
    ::testing::Values(
        PermissionCase{"dialog", "allow-ask", {"message"}, {}}, PermissionCase{"dialog", "allow-confirm", {"message"}, {}},
        PermissionCase{"dialog", "deny-ask", {}, {"message"}}, PermissionCase{"dialog", "deny-confirm", {}, {"message"}},
        PermissionCase{"fs", "allow-write-file", {"write_file", "open", "write"}, {}},
        PermissionCase{"fs", "deny-write-file", {}, {"write_file"}},
        PermissionCase{"fs", "allow-read-text-file-lines", {"read_text_file_lines", "read_text_file_lines_next"}, {}},
        PermissionCase{"fs", "deny-read-text-file-lines", {}, {"read_text_file_lines"}},
        PermissionCase{"fs", "allow-read-text-file", {"read_text_file"}, {}},
        PermissionCase{"core:window", "allow-set-title", {"set_title"}, {}},
        PermissionCase{"core:window", "deny-set-title", {}, {"set_title"}},
        PermissionCase{"core:app", "allow-lindvor-version", {"lindvor_version"}, {}},
        PermissionCase{"fs", "create-app-specific-dirs", {"mkdir", "scope-app-index"}, {}},
        PermissionCase{"fs", "deny-webview-data-linux", {}, {}}, PermissionCase{"fs", "scope", {}, {}}),
    [](const auto& test) {
      return lindvor::test::param_name(test.index, std::string(test.param.manifest) + "_" + test.param.id);
    });

// value() throws bad_optional_access when the permission has no allow scope, which fails the
// calling test.
std::vector<std::string> paths(const CommandPermission& p) {
  std::vector<std::string> out;
  for (const ScopeEntry& e : p.scope_allow.value()) out.push_back(e.path);
  return out;
}

TEST(manifests, fs_location_families_cover_their_variables) {
  const auto& permissions = manifest("fs").permissions;
  const std::vector<std::string> app = {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"};
  std::vector<std::string> plain, recursive;
  for (const auto& v : app) {
    plain.insert(plain.end(), {v, v + "/*"});
    recursive.insert(recursive.end(), {v, v + "/**"});
  }
  EXPECT_EQ(paths(permissions.at("scope-app")), plain);
  EXPECT_EQ(paths(permissions.at("scope-app-index")), app);
  EXPECT_EQ(paths(permissions.at("scope-app-recursive")), recursive);
  EXPECT_EQ(paths(permissions.at("scope-appdata-recursive")), (std::vector<std::string>{"$APPDATA", "$APPDATA/**"}));
  EXPECT_EQ(paths(permissions.at("scope-localdata-index")), std::vector<std::string>{"$LOCALDATA"});
  EXPECT_EQ(paths(permissions.at("scope-template")), (std::vector<std::string>{"$TEMPLATE", "$TEMPLATE/*"}));
  for (const char* id : {"scope-app", "scope-app-index", "scope-app-recursive"}) {
    EXPECT_TRUE(permissions.at(id).allowed_commands.empty() && permissions.at(id).denied_commands.empty()) << id;
  }

  const auto& groups = manifest("fs").groups;
  // Each of these groups pairs a command permission with a scope permission, e.g. read-all with
  // scope-appdata.
  EXPECT_EQ(groups.at("allow-appdata-read").members, (std::vector<std::string>{"read-all", "scope-appdata"}));
  EXPECT_EQ(groups.at("allow-video-meta-recursive").members,
            (std::vector<std::string>{"read-meta", "scope-video-recursive"}));
  EXPECT_EQ(groups.at("allow-home-write").members, (std::vector<std::string>{"write-all", "scope-home"}));
  EXPECT_EQ(groups.at("deny-default").members,
            (std::vector<std::string>{"deny-webview-data-linux", "deny-webview-data-windows"}));
}

// Compared as whole vectors, so member order is fixed, not only membership.
TEST(manifests, default_groups_list_their_members_in_order) {
  EXPECT_EQ(manifest("core").default_group.members,
            (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                      "core:webview:default", "core:app:default", "core:image:default",
                                      "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_EQ(manifest("core:app").default_group.members,
            (std::vector<std::string>{"allow-version", "allow-name", "allow-lindvor-version", "allow-identifier",
                                      "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
                                      "allow-supports-multiple-windows"}));
  EXPECT_EQ(manifest("dialog").default_group.members,
            (std::vector<std::string>{"allow-message", "allow-save", "allow-open"}));
  EXPECT_EQ(manifest("fs").default_group.members,
            (std::vector<std::string>{"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"}));
  EXPECT_EQ(manifest("core:window").default_group.members.front(), "allow-get-all-windows");
  EXPECT_EQ(manifest("core:window").default_group.members.back(), "allow-internal-toggle-maximize");
}

// Neither member of deny-default holds commands or scopes, so resolving it adds nothing at all.
TEST(manifests, deny_default_resolves_to_nothing) {
  const GrantTable resolved = Resolver().resolve({{"fs", "deny-default"}});
  EXPECT_TRUE(resolved.allowed_commands.empty());
  EXPECT_TRUE(resolved.denied_commands.empty());
  EXPECT_TRUE(resolved.command_scopes.empty());
}

TEST(grant_table, equals_the_resolution_of_the_five_roots) {
  const GrantTable resolved = Resolver().resolve({{"core", "default"},
                                                  {"dialog", "default"},
                                                  {"fs", "default"},
                                                  {"fs", "allow-read-text-file"},
                                                  {"fs", "allow-write-text-file"}});
  const GrantTable table = build_grant_table();
  EXPECT_EQ(table, resolved);

  // 105 is the sum of the per-set counts below.
  EXPECT_EQ(table.allowed_commands.size(), 105u);
  EXPECT_TRUE(table.denied_commands.empty());
  EXPECT_TRUE(table.command_scopes.empty());
  EXPECT_FALSE(table.check_own_commands);
  ASSERT_EQ(table.global_scopes.size(), 1u);
  EXPECT_EQ(table.global_scopes.at("fs"), Scope{});
  for (const auto& [name, grants] : table.allowed_commands) {
    // read_text_file alone gets two grants: one from the root allow-read-text-file and one reached
    // through the members of fs default.
    EXPECT_EQ(grants.size(), name == "plugin:fs|read_text_file" ? 2u : 1u) << name;
  }
  std::map<std::string, int> per_set;
  // substr(7, …) drops "plugin:" (7 characters) and keeps the set name up to '|'; e.g.
  // "plugin:window|set_title" counts for window.
  for (const auto& [name, _] : table.allowed_commands) ++per_set[name.substr(7, name.find('|') - 7)];
  // Each core set's count equals its default-group size pinned above (window 28, menu 22, app 8),
  // and dialog's 3 equals its default group. fs reaches 10 through its default members plus the
  // two extra roots.
  EXPECT_EQ(per_set, (std::map<std::string, int>{{"app", 8}, {"dialog", 3}, {"event", 4}, {"fs", 10}, {"image", 5},
                                                  {"menu", 22}, {"path", 8}, {"resources", 1}, {"tray", 12},
                                                  {"webview", 4}, {"window", 28}}));
}

}  // namespace
