/*
 * Drives the dialog plugin commands open, save and message through the bridge fixture, and checks
 * both what each one records and what it answers. Each call returns an AnswerProbe that stays
 * unanswered until the test closes the recorded dialog through the fake dialogs object; wait()
 * then yields the answer. Open and save also admit the chosen paths into the shared scope, and
 * later read and write calls consult that scope, so the order is call, close, wait, then read or
 * write. The last test runs the injected start scripts in Node to check that window.alert forwards
 * to the message command.
 */
#include "shell/core/dialog_commands.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "bridge_fixture.hpp"
#include "support/node_script.hpp"

namespace lindvor::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using shell::FileDialogKind;
using shell::MessageKind;

// Each test gets its own temporary folder. The bridge, the fake dialogs and the scope come from
// BridgeTest.
class dialog_commands : public BridgeTest {
 protected:
  TempDir dir;
};

TEST_F(dialog_commands, open_answers_the_chosen_path_and_admits_it_for_reading) {
  // Glob characters in the name are taken literally; Windows allows no "*" in a name.
  const fs::path path = dir / (on_windows ? "vagter [uge 1].ics" : "vagter [uge*1].ics");
  // The file is given known bytes so that the read below can prove the chosen path was admitted.
  std::ofstream(path) << "BEGIN:VCALENDAR";
  // One filter with two extensions and multiple set to false, so each field of the recorded
  // request can be checked.
  const json options = {{"multiple", false}, {"filters", {{{"name", "ICS"}, {"extensions", {"ics", "txt"}}}}}};
  const AnswerProbe probe = call("plugin:dialog|open", json{{"options", options}});

  ASSERT_EQ(dialogs.file_requests.size(), 1u);
  const shell::FileDialogRequest& request = dialogs.file_requests[0];
  EXPECT_EQ(request.kind, FileDialogKind::open);
  // A title left out of the options stays unset rather than getting a default.
  EXPECT_FALSE(request.title.has_value());
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].name, "ICS");
  EXPECT_EQ(request.filters[0].extensions, (std::vector<std::string>{"ics", "txt"}));
  EXPECT_FALSE(request.multiple);
  // The command must wait for the dialog, so no answer may arrive while it is still open.
  EXPECT_EQ(probe.count(), 0u) << "answered before the dialog closed";

  dialogs.close_file_dialog(path.string());
  EXPECT_EQ(json_of(probe.wait()), path.string());
  EXPECT_EQ(bytes_of(read(path.string())), "BEGIN:VCALENDAR");
  // A neighbouring file in the same folder stays forbidden, because opening admits the chosen path
  // alone.
  EXPECT_EQ(error_text(read((dir / "vagter a1.ics").string())), "forbidden path: " + (dir / "vagter a1.ics").string());
}

TEST_F(dialog_commands, save_proposes_the_default_name_and_admits_writing_then_reading) {
  // defaultPath is passed to the request unchanged.
  const json options = {{"defaultPath", "lindvor-2025-03-01.ics"}, {"filters", {{{"name", "ICS"}, {"extensions", {"ics"}}}}}};
  const AnswerProbe probe = call("plugin:dialog|save", json{{"options", options}});
  ASSERT_EQ(dialogs.file_requests.size(), 1u);
  EXPECT_EQ(dialogs.file_requests[0].kind, FileDialogKind::save);
  EXPECT_EQ(dialogs.file_requests[0].default_path, "lindvor-2025-03-01.ics");

  const fs::path path = dir / "lindvor-2025-03-01.ics";
  // The proposed name is not admitted before the dialog closes, so writing to it is refused.
  EXPECT_EQ(error_text(write(path.string(), to_bytes("x"))), "forbidden path: " + path.string());
  dialogs.close_file_dialog(path.string());
  EXPECT_EQ(json_of(probe.wait()), path.string());
  // The write path travels percent-encoded. Once the save dialog has answered, the same path can
  // be written and then read back.
  EXPECT_EQ(json_of(write(encode_uri_component(path.string()), to_bytes("BEGIN:VCALENDAR"))), nullptr);
  EXPECT_EQ(bytes_of(read(path.string())), "BEGIN:VCALENDAR");
}

TEST_F(dialog_commands, cancelling_answers_null_and_admits_nothing) {
  // Closing either dialog without a choice counts as cancelling, and the answer is JSON null.
  for (const char* command : {"plugin:dialog|open", "plugin:dialog|save"}) {
    const AnswerProbe probe = call(command, json{{"options", json::object()}});
    dialogs.close_file_dialog(std::nullopt);
    EXPECT_EQ(json_of(probe.wait()), nullptr) << command;
  }
  // Nothing was admitted, so even the test folder is outside the scope.
  EXPECT_FALSE(scope.is_allowed(dir.path()));
}

TEST_F(dialog_commands, a_name_that_is_not_utf8_is_refused_and_not_admitted) {
  // The extra byte makes the name invalid UTF-8, so the dialog hands back a path that cannot
  // become a JSON string.
  const std::string path = shell::utf8_from_path(dir / "vagt") + "\xE6.ics";
  const AnswerProbe probe = call("plugin:dialog|open", json{{"options", json::object()}});
  dialogs.close_file_dialog(path);
  // The command answers with an error instead of the path and admits nothing.
  EXPECT_EQ(error_text(probe.wait()), "path is not a valid UTF-8");
  EXPECT_FALSE(scope.is_allowed(path));
}

TEST_F(dialog_commands, multiple_answers_a_list_and_a_folder_admits_its_contents) {
  const fs::path folder = dir / "feeds";
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "a.ics") << "A";
  std::ofstream(folder / "sub" / "b.ics") << "B";

  // With multiple set, even a single choice is answered as a one-element array.
  const AnswerProbe list = call("plugin:dialog|open", json{{"options", {{"multiple", true}}}});
  dialogs.close_file_dialog((folder / "a.ics").string());
  EXPECT_EQ(json_of(list.wait()), json::array({(folder / "a.ics").string()}));

  const AnswerProbe picked = call("plugin:dialog|open", json{{"options", {{"directory", true}}}});
  EXPECT_TRUE(dialogs.file_requests.back().directory);
  dialogs.close_file_dialog(folder.string());
  EXPECT_EQ(json_of(picked.wait()), folder.string());
  EXPECT_EQ(bytes_of(read((folder / "a.ics").string())), "A");
  // A folder chosen without recursive admits only the files directly inside it, not those in
  // subfolders.
  EXPECT_EQ(error_text(read((folder / "sub" / "b.ics").string())), "forbidden path: " + (folder / "sub" / "b.ics").string());

  // Choosing the same folder again with recursive set extends the admission to nested files.
  const AnswerProbe deep = call("plugin:dialog|open", json{{"options", {{"directory", true}, {"recursive", true}}}});
  dialogs.close_file_dialog(folder.string());
  (void)deep.wait();
  EXPECT_EQ(bytes_of(read((folder / "sub" / "b.ics").string())), "B");
}

TEST_F(dialog_commands, message_defaults_to_the_product_title_info_and_ok) {
  // Only the message is given, so title, kind and buttons take their defaults.
  const AnswerProbe probe = call("plugin:dialog|message", json{{"message", "ICS-filen er gemt."}});
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "ICS-filen er gemt.");
  EXPECT_EQ(dialogs.messages[0].title, "Tarvesk Lindvor");
  EXPECT_EQ(dialogs.messages[0].kind, MessageKind::info);
  EXPECT_EQ(dialogs.messages[0].buttons, std::vector<std::string>{"Ok"});
  // A message box also answers only after it is closed, and the answer is the label of the pressed
  // button.
  EXPECT_EQ(probe.count(), 0u);
  dialogs.close_message("Ok");
  EXPECT_EQ(json_of(probe.wait()), "Ok");
}

TEST_F(dialog_commands, message_takes_title_kind_and_buttons) {
  // Each row pairs a buttons argument with the labels expected on the box. The argument is either
  // a named preset or an object that gives custom ok and cancel labels.
  const std::vector<std::pair<json, std::vector<std::string>>> rows = {
      {"OkCancel", {"Ok", "Cancel"}},
      {"YesNoCancel", {"Yes", "No", "Cancel"}},
      {{{"ok", "Gem"}, {"cancel", "Fortryd"}}, {"Gem", "Fortryd"}},
  };
  for (const auto& [buttons, labels] : rows) {
    const AnswerProbe probe = call("plugin:dialog|message",
                                   json{{"message", "m"}, {"title", "T"}, {"kind", "warning"}, {"buttons", buttons}});
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().title, "T");
    EXPECT_EQ(dialogs.messages.back().kind, MessageKind::warning);
    EXPECT_EQ(dialogs.messages.back().buttons, labels);
    // Closing with the last label must echo that same label back as the answer.
    dialogs.close_message(labels.back());
    EXPECT_EQ(json_of(probe.wait()), labels.back());
  }
}

TEST_F(dialog_commands, bad_arguments_answer_at_once_without_a_dialog) {
  // Each row is a malformed body with its exact error text. The rows cover a missing key, a bytes
  // payload where JSON is needed, and a wrong type or unknown value at each level of the
  // arguments.
  const std::vector<std::tuple<std::string, shell::InvokeBody, std::string>> rows = {
      {"plugin:dialog|open", json::object(),
       "invalid args `options` for command `open`: command open missing required key options"},
      {"plugin:dialog|save", to_bytes("{}"),
       "invalid args `options` for command `save`: command save expected a value for key options but the IPC "
       "call used a bytes payload"},
      {"plugin:dialog|open", json{{"options", "ics"}},
       "invalid args `options` for command `open`: invalid type: string \"ics\", expected a map"},
      {"plugin:dialog|open", json{{"options", {{"multiple", "no"}}}},
       "invalid args `options` for command `open`: invalid type: string \"no\", expected a boolean"},
      {"plugin:dialog|open", json{{"options", {{"filters", {{{"name", "ICS"}}}}}}},
       "invalid args `options` for command `open`: missing field `extensions`"},
      {"plugin:dialog|save", json{{"options", {{"filters", {{{"name", "ICS"}, {"extensions", "ics"}}}}}}},
       "invalid args `options` for command `save`: invalid type: string \"ics\", expected a sequence"},
      {"plugin:dialog|save", json{{"options", {{"defaultPath", 7}}}},
       "invalid args `options` for command `save`: invalid type: integer `7`, expected a string"},
      {"plugin:dialog|message", json::object(),
       "invalid args `message` for command `message`: command message missing required key message"},
      {"plugin:dialog|message", json{{"message", 5}},
       "invalid args `message` for command `message`: invalid type: integer `5`, expected a string"},
      {"plugin:dialog|message", json{{"message", "m"}, {"kind", "loud"}},
       "invalid args `kind` for command `message`: unknown variant `loud`, expected one of `info`, `warning`, "
       "`error`"},
      {"plugin:dialog|message", json{{"message", "m"}, {"buttons", "Maybe"}},
       "invalid args `buttons` for command `message`: unknown variant `Maybe`, expected one of `Ok`, `OkCancel`, "
       "`YesNo`, `YesNoCancel`"},
  };
  // Every answer arrives without any dialog being closed, so validation happens before a dialog
  // would be shown.
  for (const auto& [command, body, expected] : rows) {
    const AnswerProbe probe = call(command, body);
    EXPECT_EQ(error_text(probe.wait()), expected);
  }
  // None of the malformed calls reached the dialogs.
  EXPECT_TRUE(dialogs.file_requests.empty());
  EXPECT_TRUE(dialogs.messages.empty());
}

// Runs the start script in Node against a stand-in window and bridge.
std::string run_start_script(const std::string& script, const std::string& harness) {
  // Builds one Node program: a log that captures console.error, window aliased to the global
  // object, then the harness, the start script and a call to run(). The caller treats the result
  // "<no node>" as Node being absent.
  return test::run_in_node("const logged = [];\n"
                           "globalThis.window = globalThis;\n"
                           "globalThis.console = { error: (e) => logged.push('console:' + String(e)) };\n" +
                           harness + "\n" + script + "\nrun();\n");
}

TEST_F(dialog_commands, alert_sends_the_message_text_without_waiting_and_swallows_failures) {
  // These are the scripts the shell injects when a page starts, including the window.alert
  // replacement under test.
  const std::string script = router.start_scripts();
  // The first invoke returns a promise that never settles, so alert must not wait on it. Later
  // invokes reject or throw, and both must be caught and logged without stopping run().
  const std::string harness = R"js(
const order = [];
window.__lindvorBridge = {
  invoke(command, args) {
    order.push('invoke ' + command + ' ' + JSON.stringify(args));
    return new Promise(() => {});  // the box is never closed
  },
};
function run() {
  window.alert(42);
  order.push('after alert');
  window.__lindvorBridge.invoke = () => Promise.reject('plugin dialog not found');
  window.alert('x');
  window.__lindvorBridge.invoke = () => { throw new Error('bridge gone'); };
  window.alert('y');
  order.push('still running');
  setTimeout(() => process.stdout.write(order.concat(logged).join('\n') + '\n'), 10);
}
)js";
  const std::string output = run_start_script(script, harness);
  if (output == "<no node>") GTEST_SKIP() << "node is not installed";
  // The expected order shows that alert turns 42 into the text "42" and returns at once. The
  // synchronous throw is logged before the rejection, because a rejection handler only runs after
  // the current code finishes.
  EXPECT_EQ(output,
            "invoke plugin:dialog|message {\"message\":\"42\"}\n"
            "after alert\n"
            "still running\n"
            "console:Error: bridge gone\n"
            "console:plugin dialog not found\n");
}

}  // namespace
}  // namespace lindvor::test
