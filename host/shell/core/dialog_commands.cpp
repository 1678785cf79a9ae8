/*
 * Implements the "dialog" command set by parsing the JSON arguments of open, save and message
 * calls and handing a request to the DialogHost. The first unusable field answers at once with an
 * error, and no dialog is shown. Otherwise the host's done callback owns the call's respond and
 * turns the pick or label into the answer. A picked path is admitted into the fs scope before the
 * page hears of it. initialise must run before dispatch, because the set keeps pointers to the
 * services' dialogs and scope and copies the package name as the default title.
 */
#include "shell/core/dialog_commands.hpp"

#include <array>
#include <string>
#include <variant>
#include <utility>

#include "shell/core/app_context.hpp"
#include "shell/core/args.hpp"
#include "shell/core/dialog_host.hpp"
#include "shell/core/file_io.hpp"
#include "shell/core/fs_scope.hpp"

namespace lindvor::shell {

namespace {

// The answer and any failure are left alone: alert must not wait for the box.
constexpr std::string_view alert_script = R"js(
(function () {
  window.alert = function (message) {
    try {
      Promise.resolve(window.__lindvorBridge.invoke('plugin:dialog|message', { message: String(message) }))
        .catch(function (error) { console.error(error); });
    } catch (error) {
      console.error(error);
    }
  };
})();
)js";

// The error text for an absent required key; read_filters uses it for a filter's name and
// extensions.
std::string missing_field(std::string_view field) { return "missing field `" + std::string(field) + "`"; }

// Appends each array item to `out` as a string and returns the first failure's reason, or nothing.
// Items read before a bad one stay in `out`; a non-array fails before anything is appended.
std::optional<std::string> read_strings(const nlohmann::json& value, std::vector<std::string>& out) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  for (const auto& item : value) {
    std::string text;
    if (auto reason = read_string(item, text)) return reason;
    out.push_back(std::move(text));
  }
  return std::nullopt;
}

// "filters" is optional: absent or null leaves `out` empty without error. Each item needs both
// name and extensions, so [{"name":"Calendar","extensions":["ics"]}] yields one FileFilter. The
// first bad item ends the parse.
std::optional<std::string> read_filters(const nlohmann::json& options, std::vector<FileFilter>& out) {
  const auto found = options.find("filters");
  if (found == options.end() || found->is_null()) return std::nullopt;
  if (!found->is_array()) return invalid_type(*found, "a sequence");
  for (const auto& item : *found) {
    if (!item.is_object()) return invalid_type(item, "a map");
    FileFilter filter;
    const auto name = item.find("name");
    if (name == item.end()) return missing_field("name");
    if (auto reason = read_string(*name, filter.name)) return reason;
    const auto extensions = item.find("extensions");
    if (extensions == item.end()) return missing_field("extensions");
    if (auto reason = read_strings(*extensions, filter.extensions)) return reason;
    out.push_back(std::move(filter));
  }
  return std::nullopt;
}

// Only the three exact lower-case texts match, so "Info" gives the unknown-variant reason. The
// caller wraps that reason with the "kind" field.
std::variant<MessageKind, std::string> parse_kind(const nlohmann::json& value) {
  std::string text;
  if (auto reason = read_string(value, text)) return *reason;
  if (text == "info") return MessageKind::info;
  if (text == "warning") return MessageKind::warning;
  if (text == "error") return MessageKind::error;
  return "unknown variant `" + text + "`, expected one of `info`, `warning`, `error`";
}

// A preset name, or custom labels keyed yes, no, ok, cancel (shown in that order).
std::variant<std::vector<std::string>, std::string> parse_buttons(const nlohmann::json& value) {
  // Labels follow the fixed key order whatever order the page wrote them in, so
  // {"cancel":"Stop","yes":"Go"} gives ["Go","Stop"].
  if (value.is_object()) {
    std::vector<std::string> labels;
    for (const char* key : {"yes", "no", "ok", "cancel"}) {
      std::optional<std::string> label;
      if (auto reason = read_optional_string(value, key, label)) return *reason;
      if (label) labels.push_back(std::move(*label));
    }
    // An object with none of the four keys falls back to a single Ok, keeping MessageRequest's
    // buttons non-empty.
    if (labels.empty()) return std::vector<std::string>{"Ok"};
    return labels;
  }
  // Otherwise the value must be a string naming a preset, matched case-sensitively.
  std::string preset;
  if (auto reason = read_string(value, preset)) return *reason;
  static const std::array<std::pair<std::string_view, std::vector<std::string>>, 4> presets = {{
      {"Ok", {"Ok"}},
      {"OkCancel", {"Ok", "Cancel"}},
      {"YesNo", {"Yes", "No"}},
      {"YesNoCancel", {"Yes", "No", "Cancel"}},
  }};
  for (const auto& [name, labels] : presets) {
    if (preset == name) return labels;
  }
  return "unknown variant `" + preset + "`, expected one of `Ok`, `OkCancel`, `YesNo`, `YesNoCancel`";
}

// `recursive` is kept beside the dialog request, not in it, because it only decides how a picked
// folder is admitted to the scope.
struct FileDialogOptions {
  FileDialogRequest request;
  bool recursive = false;  // a picked folder is admitted with everything below it
};

// The `options` argument of "open" or "save"; the reason when it is unusable.
std::variant<FileDialogOptions, std::string> parse_file_dialog_options(FileDialogKind kind,
                                                                       const nlohmann::json& options) {
  // Fields are read in a fixed order and the first failure wins. multiple, directory and recursive
  // are read only for open, so a save keeps them false even if they were sent.
  if (!options.is_object()) return invalid_type(options, "a map");
  FileDialogOptions parsed;
  FileDialogRequest& request = parsed.request;
  request.kind = kind;
  if (auto reason = read_optional_string(options, "title", request.title)) return *reason;
  if (auto reason = read_filters(options, request.filters)) return *reason;
  if (auto reason = read_optional_string(options, "defaultPath", request.default_path)) return *reason;
  if (auto reason = read_optional_bool(options, "canCreateDirectories", request.can_create_directories)) {
    return *reason;
  }
  if (kind == FileDialogKind::open) {
    if (auto reason = read_optional_bool(options, "multiple", request.multiple)) return *reason;
    if (auto reason = read_optional_bool(options, "directory", request.directory)) return *reason;
    if (auto reason = read_optional_bool(options, "recursive", parsed.recursive)) return *reason;
  }
  return parsed;
}

class DialogCommandSet final : public CommandSet {
 public:
  [[nodiscard]] std::string_view name() const override { return "dialog"; }
  void initialise(const ShellServices& services) override {
    m_dialogs = &services.dialogs;
    m_scope = &services.fs_scope;
    m_default_title = services.package.name;
  }
  [[nodiscard]] std::string start_script() const override { return std::string(alert_script); }

  // Any other command returns false and stays unanswered here. For the three known commands the
  // call is answered later through respond, or at once on a bad argument.
  bool dispatch(std::string_view command, InvokeCall& call) override {
    if (command == "open") {
      show_file_dialog(FileDialogKind::open, "open", call);
    } else if (command == "save") {
      show_file_dialog(FileDialogKind::save, "save", call);
    } else if (command == "message") {
      show_message(call);
    } else {
      return false;
    }
    return true;
  }

 private:
  void show_file_dialog(FileDialogKind kind, std::string_view command, InvokeCall& call) const {
    const ArgReader args(command, call.request.body);
    const auto value = args.required("options");
    if (!value.ok()) return call.respond(value.error());
    auto parsed = parse_file_dialog_options(kind, *value.value());
    if (auto* reason = std::get_if<std::string>(&parsed)) return call.respond(args.error("options", *reason));
    auto& options = std::get<FileDialogOptions>(parsed);

    // Copied out before the request is moved into the host, because the callback still needs them
    // afterwards.
    const bool multiple = options.request.multiple;
    const bool directory = options.request.directory;
    // The callback takes call.respond by move, so the host's single later call of done gives the
    // call its one answer.
    m_dialogs->show_file_dialog(
        std::move(options.request),
        [scope = m_scope, multiple, directory, recursive = options.recursive,
         respond = std::move(call.respond)](std::optional<std::string> path) {
          // A cancel answers null and admits nothing.
          if (!path) return respond(nlohmann::json(nullptr));
          // The page's texts cannot carry such a name, so it is neither admitted nor answered.
          if (!is_utf8(*path)) return respond(InvokeError{"path is not a valid UTF-8"});
          // Admitted before the page hears of it, so its next call may use the path.
          const auto local = path_from_utf8(*path);
          // A folder is admitted with everything below it only when the page asked for recursive.
          if (directory) {
            scope->admit_folder(local, recursive);
          } else {
            scope->admit_file(local);
          }
          // With multiple, the single pick is wrapped as a one-item array, for example
          // ["/home/a.ics"].
          respond(multiple ? nlohmann::json::array({*path}) : nlohmann::json(*path));
        });
  }

  // Every argument is checked before the box is shown, so a bad kind or bad buttons answers with
  // an error and shows no box.
  void show_message(InvokeCall& call) const {
    const ArgReader args("message", call.request.body);
    auto text = args.required_string("message");
    if (!text.ok()) return call.respond(text.error());
    auto title = args.optional_string("title");
    if (!title.ok()) return call.respond(title.error());
    const auto kind_value = args.optional("kind");
    if (!kind_value.ok()) return call.respond(kind_value.error());
    const auto buttons_value = args.optional("buttons");
    if (!buttons_value.ok()) return call.respond(buttons_value.error());

    MessageRequest request;
    request.text = std::move(text.value());
    // A missing title falls back to the package name copied in initialise.
    request.title = title.value().value_or(m_default_title);
    if (kind_value.value()) {
      auto kind = parse_kind(*kind_value.value());
      if (auto* reason = std::get_if<std::string>(&kind)) return call.respond(args.error("kind", *reason));
      request.kind = std::get<MessageKind>(kind);
    }
    if (buttons_value.value()) {
      auto buttons = parse_buttons(*buttons_value.value());
      if (auto* reason = std::get_if<std::string>(&buttons)) return call.respond(args.error("buttons", *reason));
      request.buttons = std::move(std::get<std::vector<std::string>>(buttons));
    }
    // The answer is the pressed button's label. Closing the box any other way counts as the last
    // label, as DialogHost promises.
    m_dialogs->show_message(std::move(request), [respond = std::move(call.respond)](std::string label) {
      respond(nlohmann::json(std::move(label)));
    });
  }

  // Non-owning and null until initialise; both show methods dereference them.
  DialogHost* m_dialogs = nullptr;
  FsScope* m_scope = nullptr;
  std::string m_default_title;
};

}  // namespace

// Each call gives a fresh set whose pointers stay unset until initialise.
std::unique_ptr<CommandSet> make_dialog_command_set() { return std::make_unique<DialogCommandSet>(); }

}  // namespace lindvor::shell
