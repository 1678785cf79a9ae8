/*
 * Tests Router, which takes InvokeRequests from the page and either rejects them with fixed error
 * text or passes them on. Names of the form "plugin:<set>|<command>" are checked against the
 * AccessAuthority's grant table, then go to the registered CommandSet of that name with only the
 * command part. Other names are the app's own commands. They go to an own-command handler and are
 * checked against the table only when check_own_commands is set. BridgeTest provides call(),
 * AnswerProbe and the recorded dialogs.
 */
#include "shell/core/router.hpp"

#include <gtest/gtest.h>

#include "bridge_fixture.hpp"
#include "config/grant_table.hpp"

namespace lindvor::test {
namespace {

using shell::OriginKind;

// name becomes the generated test name. A remote origin also carries a request URL, and a local
// one carries none.
struct RouteCase {
  std::string name;
  std::string command;
  OriginKind origin = OriginKind::local;
  std::string window = "main";
  std::string expected;
};

class router_rejects : public BridgeTest, public ::testing::WithParamInterface<RouteCase> {};

// Every rejection answers exactly once with the exact text and opens no file dialog or message.
TEST_P(router_rejects, with_the_exact_failure_text) {
  const RouteCase& row = GetParam();
  shell::InvokeRequest request;
  request.command = row.command;
  request.window_label = row.window;
  request.origin = {row.origin, row.origin == OriginKind::remote ? "https://example.invalid/" : ""};
  const AnswerProbe probe = call(std::move(request));
  EXPECT_EQ(error_text(probe.wait()), row.expected);
  EXPECT_EQ(probe.count(), 1u);
  EXPECT_TRUE(dialogs.file_requests.empty());
  EXPECT_TRUE(dialogs.messages.empty());
}

// A remote origin fails the ACL check even for own commands. An ungranted set command fails the
// ACL too, as do one from another window and the malformed names without a bar or command. A
// granted set that is not registered gives "plugin X not found", and a command a registered set
// lacks gives "Command X not found" with only the command part. Own commands are matched exactly,
// and the name is quoted verbatim, hence the double space.
INSTANTIATE_TEST_SUITE_P(
    failure_table, router_rejects,
    ::testing::Values(
        RouteCase{"own_command_unknown", "fetch_calendar", OriginKind::local, "main",
                  "Command fetch_calendar not found"},
        RouteCase{"own_command_other_case", "Fetch_ics", OriginKind::local, "main", "Command Fetch_ics not found"},
        RouteCase{"own_command_trailing_blank", "fetch_ics ", OriginKind::local, "main",
                  "Command fetch_ics  not found"},
        RouteCase{"own_command_prefix", "fetch_ic", OriginKind::local, "main", "Command fetch_ic not found"},
        RouteCase{"own_command_empty", "", OriginKind::local, "main", "Command  not found"},
        RouteCase{"own_command_remote", "fetch_ics", OriginKind::remote, "main",
                  "Command fetch_ics not allowed by ACL"},
        RouteCase{"unknown_own_command_remote", "anything", OriginKind::remote, "main",
                  "Command anything not allowed by ACL"},
        RouteCase{"set_command_not_granted", "plugin:dialog|ask", OriginKind::local, "main",
                  "Command plugin:dialog|ask not allowed by ACL"},
        RouteCase{"fs_command_not_granted", "plugin:fs|remove", OriginKind::local, "main",
                  "Command plugin:fs|remove not allowed by ACL"},
        RouteCase{"set_command_remote", "plugin:dialog|open", OriginKind::remote, "main",
                  "Command plugin:dialog|open not allowed by ACL"},
        RouteCase{"set_command_other_window", "plugin:fs|read_text_file", OriginKind::local, "second",
                  "Command plugin:fs|read_text_file not allowed by ACL"},
        RouteCase{"set_name_without_bar", "plugin:dialog", OriginKind::local, "main",
                  "Command plugin:dialog not allowed by ACL"},
        RouteCase{"bare_prefix", "plugin:", OriginKind::local, "main", "Command plugin: not allowed by ACL"},
        RouteCase{"granted_set_not_registered", "plugin:tray|new", OriginKind::local, "main",
                  "plugin tray not found"},
        RouteCase{"granted_window_set_not_registered", "plugin:window|title", OriginKind::local, "main",
                  "plugin window not found"},
        RouteCase{"granted_command_unknown_to_set", "plugin:fs|exists", OriginKind::local, "main",
                  "Command exists not found"},
        RouteCase{"granted_scope_name_without_command", "plugin:fs|scope-app-index", OriginKind::local, "main",
                  "Command scope-app-index not found"}),
    [](const auto& row) { return row.param.name; });

// A set that records what reaches it and answers at once.
class RecordingSet final : public shell::CommandSet {
 public:
  // Keeps a reference to the caller's vector, which must outlive the set.
  explicit RecordingSet(std::vector<std::string>& seen) : m_seen(seen) {}
  [[nodiscard]] std::string_view name() const override { return "fs"; }
  [[nodiscard]] std::string start_script() const override { return "/*fs*/"; }
  // Records the command part and answers "handled" at once. true tells the router the call was
  // taken.
  bool dispatch(std::string_view command, shell::InvokeCall& call) override {
    m_seen.emplace_back(command);
    call.respond(nlohmann::json("handled"));
    return true;
  }

 private:
  std::vector<std::string>& m_seen;
};

// Shipped grant table with only check_own_commands switched.
shell::AccessAuthority authority(bool check_own_commands) {
  shell::GrantTable table = config::build_grant_table();
  table.check_own_commands = check_own_commands;
  return shell::AccessAuthority({}, std::move(table));
}

// The router strips "plugin:fs|" before dispatching, and start_scripts here is just the one set's
// script.
TEST(router, hands_a_set_only_the_command_part) {
  const shell::AccessAuthority access = authority(false);
  std::vector<std::string> seen;
  std::vector<std::unique_ptr<shell::CommandSet>> sets;
  sets.push_back(std::make_unique<RecordingSet>(seen));
  shell::Router router(access, std::move(sets), nullptr);

  AnswerProbe probe;
  router.route({request_for("plugin:fs|write_text_file"), probe.responder()});
  EXPECT_EQ(json_of(probe.wait()), "handled");
  EXPECT_EQ(seen, std::vector<std::string>{"write_text_file"});
  EXPECT_EQ(router.start_scripts(), "/*fs*/");
}

// With a null own-command handler, even a local own command is answered as not found.
TEST(router, rejects_own_commands_when_no_handler_is_set) {
  const shell::AccessAuthority access = authority(false);
  shell::Router router(access, {}, nullptr);
  AnswerProbe probe;
  router.route({request_for("fetch_ics"), probe.responder()});
  EXPECT_EQ(error_text(probe.wait()), "Command fetch_ics not found");
}

// With checks on, an own command the table does not grant is refused before the handler can run.
TEST(router, checks_local_own_commands_when_the_table_asks_for_it) {
  const shell::AccessAuthority access = authority(true);
  bool reached = false;
  shell::Router router(access, {}, [&reached](shell::InvokeCall&) { return reached = true; });
  AnswerProbe probe;
  router.route({request_for("fetch_ics"), probe.responder()});
  EXPECT_EQ(error_text(probe.wait()), "Command fetch_ics not allowed by ACL");
  EXPECT_FALSE(reached);
}

// With checks off, any local own command reaches the handler, even one no table names, and the
// handler's answer goes back unchanged.
TEST(router, gives_local_own_commands_to_the_handler_unchecked) {
  const shell::AccessAuthority access = authority(false);
  std::string reached;
  shell::Router router(access, {}, [&reached](shell::InvokeCall& call) {
    reached = call.request.command;
    call.respond(nlohmann::json(nullptr));
    return true;
  });
  AnswerProbe probe;
  router.route({request_for("not_in_any_table"), probe.responder()});
  EXPECT_EQ(json_of(probe.wait()), nullptr);
  EXPECT_EQ(reached, "not_in_any_table");
}

}  // namespace
}  // namespace lindvor::test
