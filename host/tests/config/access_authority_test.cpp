/*
 * Tests the AccessAuthority built from the product's manifests and grant table. It checks which
 * page commands the window main may call from a local origin, which names are refused, and which
 * scopes are reported. A small hand-built table covers denials, window and webview labels and
 * remote origins. The file also pins GlobPattern's matching and its refusal of malformed patterns.
 */
#include "shell/core/acl.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "config/grant_table.hpp"
#include "config/manifests.hpp"
#include "param_name.hpp"

namespace {

using namespace lindvor::shell;

const Origin local_origin{};
const Origin remote_origin{OriginKind::remote, "https://example.dk/page"};

// Built on first use and shared by every test; it is const, so no test can change what another
// sees.
const AccessAuthority& authority() {
  static const AccessAuthority instance(lindvor::config::build_manifests(), lindvor::config::build_grant_table());
  return instance;
}

// grants is the expected number of CommandGrant entries. read_text_file expects 2, the same count
// the grant-table test expects for that one name.
struct PageCommand {
  const char* name;
  std::size_t grants;
};

class access_page_command : public ::testing::TestWithParam<PageCommand> {};

// Each grant found here carries no scope id and the local execution context.
TEST_P(access_page_command, allowed_from_main_window_and_local_origin) {
  const auto grants = authority().resolve_access(GetParam().name, "main", "main", local_origin);
  ASSERT_TRUE(grants.has_value());
  EXPECT_EQ(grants->size(), GetParam().grants);
  for (const CommandGrant& grant : *grants) {
    EXPECT_EQ(grant.scope_id, std::nullopt);
    EXPECT_EQ(grant.context, ExecutionContext::local());
  }
}

// Window "Main" with webview "main2" is refused, so labels match exactly and case-sensitively. The
// empty labels are refused, and so are the right labels from a remote origin.
TEST_P(access_page_command, refused_for_other_labels_and_remote_origins) {
  const char* name = GetParam().name;
  EXPECT_EQ(authority().resolve_access(name, "settings", "settings", local_origin), std::nullopt);
  EXPECT_EQ(authority().resolve_access(name, "Main", "main2", local_origin), std::nullopt);
  EXPECT_EQ(authority().resolve_access(name, "", "", local_origin), std::nullopt);
  EXPECT_EQ(authority().resolve_access(name, "main", "main", remote_origin), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(cases, access_page_command,
                         ::testing::Values(PageCommand{"plugin:dialog|open", 1}, PageCommand{"plugin:dialog|save", 1},
                                           PageCommand{"plugin:dialog|message", 1},
                                           PageCommand{"plugin:fs|read_text_file", 2},
                                           PageCommand{"plugin:fs|write_text_file", 1}),
                         [](const auto& test) { return lindvor::test::param_name(test.index, test.param.name); });

class access_unknown_command : public ::testing::TestWithParam<std::string> {};

TEST_P(access_unknown_command, refused_from_main_window) {
  EXPECT_EQ(authority().resolve_access(GetParam(), "main", "main", local_origin), std::nullopt);
}

// Refused: commands of known sets that the table does not hold (ask, confirm, remove, write_file,
// close), the own command fetch_ics, near-misses with a trailing space or an upper-case set, and
// the empty name. The last case is a name with an embedded NUL followed by 'x'. It is 26 bytes
// ("plugin:fs|read_text_file" is 24, then NUL and 'x'), and its explicit length keeps the NUL that
// a C string would cut off.
INSTANTIATE_TEST_SUITE_P(cases, access_unknown_command,
                         ::testing::Values("plugin:dialog|ask", "plugin:dialog|confirm", "plugin:fs|remove",
                                           "plugin:fs|write_file", "plugin:window|close", "fetch_ics",
                                           "plugin:fs|read_text_file ", "plugin:FS|read_text_file", "",
                                           std::string("plugin:fs|read_text_file\0x", 26)),
                         [](const auto& test) { return lindvor::test::param_name(test.index, test.param); });

// Only fs has a global scope, and it is empty. No command scope exists at index 0. fetch_ics is
// absent from the table and own commands are not checked. The 12 manifests match the count pinned
// in manifests_test.
TEST(access_authority, reports_fs_global_scope_and_unchecked_own_commands) {
  ASSERT_NE(authority().global_scope("fs"), nullptr);
  EXPECT_EQ(*authority().global_scope("fs"), Scope{});
  EXPECT_EQ(authority().global_scope("dialog"), nullptr);
  EXPECT_EQ(authority().command_scope(0), nullptr);
  EXPECT_FALSE(authority().check_own_commands());
  EXPECT_FALSE(authority().table().allowed_commands.contains("fetch_ics"));
  EXPECT_EQ(authority().manifests().size(), 12u);
}

// Scope identifiers such as scope-app-index are granted like command names when a permission lists
// them; create-app-specific-dirs lists it next to mkdir.
TEST(access_authority, scope_identifier_entries_are_granted_by_name) {
  EXPECT_TRUE(authority().resolve_access("plugin:fs|scope-app-index", "main", "main", local_origin).has_value());
  EXPECT_TRUE(authority().resolve_access("plugin:tray|new", "main", "main", local_origin).has_value());
}

// A small table exercising the parts of the question this product's table leaves unused.
TEST(access_authority, denial_wins_and_grants_match_by_context_and_label) {
  GrantTable table;
  // Each grant gets no scope id, and each label text is parsed into a GlobPattern.
  const auto grant = [](std::vector<const char*> windows, std::vector<const char*> webviews, ExecutionContext context) {
    CommandGrant g{std::nullopt, {}, {}, std::move(context)};
    for (const char* w : windows) g.windows.push_back(GlobPattern::parse(w));
    for (const char* w : webviews) g.webviews.push_back(GlobPattern::parse(w));
    return g;
  };
  const CommandGrant by_window = grant({"doc-*"}, {}, ExecutionContext::local());
  const CommandGrant by_webview = grant({}, {"preview"}, ExecutionContext::local());
  const CommandGrant remote = grant({"main"}, {}, ExecutionContext::remote(GlobPattern::parse("https://*.example.dk/*")));
  // run is granted three ways. blocked is allowed and denied by the very same grant.
  table.allowed_commands["plugin:x|run"] = {by_window, by_webview, remote};
  table.allowed_commands["plugin:x|blocked"] = {by_window};
  table.denied_commands["plugin:x|blocked"] = {by_window};
  const AccessAuthority access({}, table);

  // doc-1 matches doc-* and the webview preview matches the webview grant, so both local grants
  // come back in table order. The remote grant drops out for a local origin.
  EXPECT_EQ(access.resolve_access("plugin:x|run", "doc-1", "preview", local_origin),
            (std::vector<CommandGrant>{by_window, by_webview}));
  // "other" misses doc-*, leaving only the webview grant.
  EXPECT_EQ(access.resolve_access("plugin:x|run", "other", "preview", local_origin),
            std::vector<CommandGrant>{by_webview});
  // Window main matches only the remote grant, which a local origin cannot use, so nothing is
  // granted.
  EXPECT_EQ(access.resolve_access("plugin:x|run", "main", "main", local_origin), std::nullopt);
  EXPECT_EQ(access.resolve_access("plugin:x|run", "main", "main", Origin{OriginKind::remote, "https://a.example.dk/x"}),
            std::vector<CommandGrant>{remote});
  EXPECT_EQ(access.resolve_access("plugin:x|run", "main", "main", Origin{OriginKind::remote, "https://a.example.com/x"}),
            std::nullopt);
  // From a remote origin both local grants fall away, and the remote grant needs the window main,
  // so nothing is left.
  EXPECT_EQ(access.resolve_access("plugin:x|run", "doc-1", "preview", remote_origin), std::nullopt);
  // The denial refuses the name even though an allow grant for doc-1 matches.
  EXPECT_EQ(access.resolve_access("plugin:x|blocked", "doc-1", "main", local_origin), std::nullopt);
}

struct GlobCase {
  const char* pattern;
  const char* subject;
  bool matches;
};

class glob_pattern : public ::testing::TestWithParam<GlobCase> {};

TEST_P(glob_pattern, matches_labels) {
  const GlobCase& c = GetParam();
  EXPECT_EQ(GlobPattern::parse(c.pattern).matches(c.subject), c.matches) << c.pattern << " vs " << c.subject;
}

// '*' matches the empty text and '?' needs exactly one character. In '[]]' the first ']' is a
// member of the class. A backslash escapes the next character, also as the end of a range: 'a'
// lies in A to z and ']' lies in '+' to ']'. The run of 28 'a's has no 'b', so '*a*a*a*a*b' must
// report no match. 'æ*' checks a non-ASCII prefix.
INSTANTIATE_TEST_SUITE_P(
    cases, glob_pattern,
    ::testing::Values(GlobCase{"main", "main", true}, GlobCase{"main", "Main", false}, GlobCase{"main", "main ", false},
                      GlobCase{"main", "mai", false}, GlobCase{"main", "", false}, GlobCase{"", "", true},
                      GlobCase{"*", "", true}, GlobCase{"*", "anything", true}, GlobCase{"m*n", "main", true},
                      GlobCase{"m*n", "mainx", false}, GlobCase{"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
                      GlobCase{"ma?n", "main", true}, GlobCase{"ma?n", "man", false},
                      GlobCase{"win-[0-9]", "win-7", true}, GlobCase{"win-[0-9]", "win-x", false},
                      GlobCase{"win-[!0-9]", "win-x", true}, GlobCase{"[]]", "]", true},
                      GlobCase{"a\\*", "a*", true}, GlobCase{"a\\*", "ab", false},
                      GlobCase{"[A-\\z]", "a", true}, GlobCase{"[+-\\]]", "]", true},
                      GlobCase{"æ*", "æble", true}),
    [](const auto& test) {
      return lindvor::test::param_name(test.index, std::string(test.param.pattern) + "_vs_" + test.param.subject);
    });

// Refused texts: an unclosed class, a trailing backslash, a bare '[!', '[]' (unclosed, since its
// ']' counts as a member), a reversed range, and a range whose escaped end has nothing after the
// backslash.
TEST(glob_pattern, refuses_malformed_patterns) {
  for (const char* text : {"[abc", "a\\", "[!", "[]", "[z-a]", "[a-\\"}) {
    EXPECT_THROW((void)GlobPattern::parse(text), std::invalid_argument) << text;
  }
}

}  // namespace
