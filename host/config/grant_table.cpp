/*
 * Builds the GrantTable of the window "main" from a fixed list of resolved commands per command
 * set. Each listed command becomes the key "plugin:<set>|<name>" in allowed_commands. Every
 * listing appends the same kind of grant: window pattern "main" and a local execution context. A
 * command listed twice therefore carries two grants. The table also gets an empty global fs scope,
 * and check_own_commands is turned off.
 */
#include "config/grant_table.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "config/manifests.hpp"

namespace lindvor::config {

using shell::CommandGrant;
using shell::ExecutionContext;
using shell::GlobPattern;
using shell::GrantTable;

namespace {

struct SetGrants {
  std::string_view set;
  // One grant per occurrence: a command granted through two permissions is listed twice.
  std::vector<std::string_view> commands;
};

// The resolved grants, by command set; each name becomes "plugin:<set>|<name>".
std::vector<SetGrants> main_window_grants() {
  // The window list is the same 28 commands as the default group of core:window in the manifests.
  // In fs, read_text_file appears twice, once from the recursive read bundle and once from
  // allow-read-text-file, so it ends up with two grants.
  return {
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
             "supports_multiple_windows", "version", shell_version_command}},
    {"dialog", {"message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs", {"mkdir", "scope-app-index",                                    // create-app-specific-dirs
            "read_dir", "read_file", "read_text_file", "read_text_file_lines",
            "read_text_file_lines_next", "exists", "scope-app-recursive",  // read-app-specific-dirs-recursive
            "read_text_file",                                              // allow-read-text-file
            "write_text_file"}},                                           // allow-write-text-file
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
              "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
              "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
              "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
              "resolve_directory"}},
    {"resources", {"close"}},
    {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
              "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
              "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", {"activity_name", "available_monitors", "current_monitor", "cursor_position",
                "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
                "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
                "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
                "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
                "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
  };
}

CommandGrant main_window_grant() {
  // A new grant is made for each listing. GlobPattern::parse can throw, and build_grant_table
  // passes that on.
  return CommandGrant{std::nullopt, {GlobPattern::parse("main")}, {}, ExecutionContext::local()};
}

}  // namespace

GrantTable build_grant_table() {
  GrantTable table;
  for (const SetGrants& entry : main_window_grants()) {
    for (const std::string_view command : entry.commands) {
      // For example, set "fs" and command "write_text_file" give "plugin:fs|write_text_file",
      // which is the name the bridge benchmark calls in percent-encoded form.
      const std::string name = "plugin:" + std::string(entry.set) + "|" + std::string(command);
      // operator[] creates the empty grant list the first time a name is seen.
      table.allowed_commands[name].push_back(main_window_grant());
    }
  }
  // The table is fresh, so emplace always inserts this entry.
  table.global_scopes.emplace("fs", shell::Scope{});
  table.check_own_commands = false;
  return table;
}

}  // namespace lindvor::config
