/*
 * Builds the permission manifest of each command set from constants. Most sets go through
 * set_with_defaults, which makes an allow-/deny- pair for each command and a default group of
 * allow ids in the order given. "core" holds only a default group that names the nine
 * "core:<set>:default" groups. fs adds command bundles, three scopes and six groups for each
 * location family, and a deny-default group. build_manifests keys each manifest by its set name.
 */
#include "config/manifests.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace lindvor::config {

using shell::CommandPermission;
using shell::ManifestMap;
using shell::PermissionGroup;
using shell::PermissionManifest;
using shell::ScopeEntry;

namespace {

using Names = std::initializer_list<std::string_view>;

// Only underscores change. For example, "read_text_file_lines_next" becomes
// "read-text-file-lines-next".
std::string hyphenated(std::string_view command) {
  std::string id(command);
  std::replace(id.begin(), id.end(), '_', '-');
  return id;
}

// For example, "write_text_file" gives "allow-write-text-file" and "deny-write-text-file".
std::string allow_id(std::string_view command) { return "allow-" + hyphenated(command); }
std::string deny_id(std::string_view command) { return "deny-" + hyphenated(command); }

// Turns the views into owned strings, because the permission and group fields hold std::string.
std::vector<std::string> texts(Names names) { return {names.begin(), names.end()}; }

// The identifier is copied out as the key before the permission itself is moved into the map.
void add(PermissionManifest& manifest, CommandPermission permission) {
  std::string key = permission.identifier;
  manifest.permissions.emplace(std::move(key), std::move(permission));
}

// The identifier is used both as the map key and inside the group. The middle field stays empty.
void add_group(PermissionManifest& manifest, std::string identifier, std::vector<std::string> members) {
  manifest.groups.emplace(identifier, PermissionGroup{identifier, {}, std::move(members)});
}

// Every set's default group has the id "default"; core refers to the group of set X as
// "core:X:default".
PermissionGroup default_group(std::vector<std::string> members) {
  return PermissionGroup{"default", {}, std::move(members)};
}

// allow-<command> and deny-<command> for every command of the set.
PermissionManifest with_command_pairs(Names commands) {
  PermissionManifest manifest;
  for (const std::string_view command : commands) {
    add(manifest, {allow_id(command), {std::string(command)}, {}, std::nullopt, std::nullopt});
    add(manifest, {deny_id(command), {}, {std::string(command)}, std::nullopt, std::nullopt});
  }
  return manifest;
}

std::vector<std::string> allow_ids(Names commands) {
  std::vector<std::string> ids;
  for (const std::string_view command : commands) ids.push_back(allow_id(command));
  return ids;
}

// A set whose default group allows the listed commands, in the listed order.
PermissionManifest set_with_defaults(Names commands, Names default_commands) {
  // The default list may be shorter than the command list and in a different order; only its allow
  // ids go into the group.
  PermissionManifest manifest = with_command_pairs(commands);
  manifest.default_group = default_group(allow_ids(default_commands));
  return manifest;
}

PermissionManifest core_bundle() {
  // Core has no permissions of its own. Its default group names the default groups held by the
  // nine "core:<set>" manifests that build_manifests adds.
  PermissionManifest manifest;
  manifest.default_group = default_group(texts({
      "core:path:default", "core:event:default", "core:window:default", "core:webview:default",
      "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
      "core:tray:default"}));
  return manifest;
}

PermissionManifest core_app() {
  // shell_version_command is both a command and a default, so allow-lindvor-version exists and the
  // main window is granted it.
  return set_with_defaults(
      {"app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers",
       "identifier", "name", "register_listener", "remove_data_store", "remove_listener",
       "set_app_theme", "set_dock_visibility", "supports_multiple_windows", "version",
       shell_version_command},
      {"version", "name", shell_version_command, "identifier", "bundle_type", "register_listener",
       "remove_listener", "supports_multiple_windows"});
}

PermissionManifest core_event() {
  return set_with_defaults({"emit", "emit_to", "listen", "unlisten"}, {"listen", "unlisten", "emit", "emit_to"});
}

PermissionManifest core_image() {
  return set_with_defaults({"from_bytes", "from_path", "new", "rgba", "size"},
                  {"new", "from_bytes", "from_path", "rgba", "size"});
}

PermissionManifest core_menu() {
  return set_with_defaults(
      {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
       "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
       "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
       "set_checked", "set_enabled", "set_icon", "set_text", "text"},
      {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
       "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
       "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp",
       "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"});
}

PermissionManifest core_path() {
  return set_with_defaults({"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                   "resolve_directory"},
                  {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname",
                   "basename", "is_absolute"});
}

PermissionManifest core_resources() { return set_with_defaults({"close"}, {"close"}); }

PermissionManifest core_tray() {
  return set_with_defaults(
      {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
       "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
       "set_title", "set_tooltip", "set_visible"},
      {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
       "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
       "set_show_menu_on_left_click"});
}

PermissionManifest core_webview() {
  // Only four of the eighteen webview commands are in the default group. The rest need their own
  // allow- id.
  return set_with_defaults(
      {"clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
       "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
       "set_webview_background_color", "set_webview_focus", "set_webview_position",
       "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
       "webview_show", "webview_size"},
      {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"});
}

PermissionManifest core_window() {
  // The default group names 28 of these commands. The setters and commands such as create, close
  // and show are left out and need an explicit allow- id.
  return set_with_defaults(
      {"activity_name", "available_monitors", "center", "close", "create", "current_monitor",
       "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
       "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
       "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
       "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
       "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor",
       "scene_identifier", "set_always_on_bottom", "set_always_on_top", "set_background_color",
       "set_badge_count", "set_badge_label", "set_closable", "set_content_protected",
       "set_cursor_grab", "set_cursor_icon", "set_cursor_position", "set_cursor_visible",
       "set_decorations", "set_effects", "set_enabled", "set_focus", "set_focusable",
       "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size", "set_maximizable",
       "set_min_size", "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar",
       "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size", "set_size_constraints",
       "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style",
       "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging", "theme",
       "title", "toggle_maximize", "unmaximize", "unminimize"},
      {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
       "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated",
       "is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled",
       "title", "current_monitor", "primary_monitor", "monitor_from_point", "available_monitors",
       "cursor_position", "theme", "is_always_on_top", "activity_name", "scene_identifier",
       "internal_toggle_maximize"});
}

PermissionManifest dialog() {
  // The default group lists message, save and open, which gives allow-message, allow-save and
  // allow-open.
  PermissionManifest manifest = set_with_defaults({"message", "open", "save"}, {"message", "save", "open"});
  // ask and confirm are message boxes with other buttons, so they share message.
  for (const std::string_view alias : {"ask", "confirm"}) {
    // allow-ask and allow-confirm, like their deny- forms, act on the command "message". No
    // command named ask or confirm exists.
    add(manifest, {allow_id(alias), {"message"}, {}, std::nullopt, std::nullopt});
    add(manifest, {deny_id(alias), {}, {"message"}, std::nullopt, std::nullopt});
  }
  return manifest;
}

// The location variables a family of fs scopes covers.
std::vector<std::string> family_variables(std::string_view family) {
  // "app" is handled first, so "appcache", "appconfig" and the like fall through to the
  // single-variable case below.
  if (family == "app") return {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"};
  std::string variable = "$";
  // This upper-cases by ASCII offset, which only works for lowercase letters. For example,
  // "appcache" becomes "$APPCACHE" and "home" becomes "$HOME".
  for (const char c : family) variable.push_back(static_cast<char>(c - 'a' + 'A'));
  return {variable};
}

std::vector<ScopeEntry> scope_entries(const std::vector<std::string>& variables, std::string_view suffix) {
  std::vector<ScopeEntry> entries;
  for (const std::string& variable : variables) {
    entries.push_back({variable});
    if (!suffix.empty()) entries.push_back({variable + std::string(suffix)});
  }
  return entries;
}

void add_location_family(PermissionManifest& manifest, std::string_view family) {
  const std::vector<std::string> variables = family_variables(family);
  const std::string scope = "scope-" + std::string(family);
  // The lambda captures manifest and variables by reference. It is only called within this
  // function.
  const auto scope_permission = [&](std::string id, std::string_view suffix) {
    add(manifest, {std::move(id), {}, {}, scope_entries(variables, suffix), std::nullopt});
  };
  // scope-<family> covers the folder and its direct children, -index covers the folder alone, and
  // -recursive covers the folder and everything below it.
  scope_permission(scope, "/*");
  scope_permission(scope + "-index", "");
  scope_permission(scope + "-recursive", "/**");

  const std::string allow = "allow-" + std::string(family);
  // Each group pairs a command bundle with one of the scopes. For example, with "home",
  // allow-home-read is {read-all, scope-home}, and allow-home-meta is {read-meta,
  // scope-home-index}. The meta groups use the index scope rather than the plain one.
  add_group(manifest, allow + "-meta", {"read-meta", scope + "-index"});
  add_group(manifest, allow + "-meta-recursive", {"read-meta", scope + "-recursive"});
  add_group(manifest, allow + "-read", {"read-all", scope});
  add_group(manifest, allow + "-read-recursive", {"read-all", scope + "-recursive"});
  add_group(manifest, allow + "-write", {"write-all", scope});
  add_group(manifest, allow + "-write-recursive", {"write-all", scope + "-recursive"});
}

PermissionManifest fs() {
  // Every fs command first gets a one-command allow-/deny- pair. The lines below then widen two of
  // the allow entries.
  PermissionManifest manifest = with_command_pairs(
      {"copy_file", "create", "exists", "fstat", "ftruncate", "lstat", "mkdir", "open", "read",
       "read_dir", "read_file", "read_text_file", "read_text_file_lines",
       "read_text_file_lines_next", "remove", "rename", "seek", "size",
       "start_accessing_security_scoped_resource", "stat", "stop_accessing_security_scoped_resource",
       "truncate", "unwatch", "watch", "write", "write_file", "write_text_file"});
  // Reading lines needs its continuation, and writing a file opens and writes it.
  manifest.permissions.at("allow-read-text-file-lines").allowed_commands =
      texts({"read_text_file_lines", "read_text_file_lines_next"});
  // at() finds the entries that with_command_pairs just made and replaces their allowed list. The
  // matching deny- entries still deny only their one command.
  manifest.permissions.at("allow-write-file").allowed_commands = texts({"write_file", "open", "write"});

  // Bundles are allow-only permissions with no scope. They are filed among the permissions, not
  // the groups.
  const auto bundle = [&](std::string id, Names commands) {
    add(manifest, {std::move(id), texts(commands), {}, std::nullopt, std::nullopt});
  };
  bundle("read-all", {"read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines",
                      "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists", "watch",
                      "unwatch"});
  bundle("read-dirs", {"read_dir", "stat", "lstat", "fstat", "exists"});
  bundle("read-files", {"read_file", "read", "open", "read_text_file", "read_text_file_lines",
                        "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists"});
  bundle("read-meta", {"read_dir", "stat", "lstat", "fstat", "exists", "size"});
  bundle("write-all", {"mkdir", "create", "copy_file", "remove", "rename", "truncate", "ftruncate",
                       "write", "write_file", "write_text_file"});
  bundle("write-files", {"create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write",
                         "write_file", "write_text_file"});
  // The scope identifiers stand here as command names; no command carries them.
  bundle("create-app-specific-dirs", {"mkdir", "scope-app-index"});
  // These two bundles, together with deny-default, form the fs default group. grant_table lists
  // their commands for fs.
  bundle("read-app-specific-dirs-recursive", {"read_dir", "read_file", "read_text_file",
                                              "read_text_file_lines", "read_text_file_lines_next",
                                              "exists", "scope-app-recursive"});
  // These are empty and allow nothing. Their only use is as members of deny-default.
  bundle("deny-webview-data-linux", {});
  bundle("deny-webview-data-windows", {});
  bundle("scope", {});

  // There are 25 families, and each adds three scope permissions and six allow- groups.
  for (const std::string_view family :
       {"app", "appcache", "appconfig", "appdata", "applocaldata", "applog", "audio", "cache",
        "config", "data", "desktop", "document", "download", "exe", "font", "home", "localdata",
        "log", "picture", "public", "resource", "runtime", "temp", "template", "video"}) {
    add_location_family(manifest, family);
  }
  add_group(manifest, "deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"});
  // The grant table's fs list is this group's two bundles, expanded, plus allow-read-text-file and
  // allow-write-text-file.
  manifest.default_group =
      default_group({"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"});
  return manifest;
}

}  // namespace

// There are twelve entries: "core", nine "core:<set>" manifests, "dialog" and "fs". Core's default
// group refers to the nine core ones by these keys.
ManifestMap build_manifests() {
  ManifestMap manifests;
  manifests.emplace("core", core_bundle());
  manifests.emplace("core:app", core_app());
  manifests.emplace("core:event", core_event());
  manifests.emplace("core:image", core_image());
  manifests.emplace("core:menu", core_menu());
  manifests.emplace("core:path", core_path());
  manifests.emplace("core:resources", core_resources());
  manifests.emplace("core:tray", core_tray());
  manifests.emplace("core:webview", core_webview());
  manifests.emplace("core:window", core_window());
  manifests.emplace("dialog", dialog());
  manifests.emplace("fs", fs());
  return manifests;
}

}  // namespace lindvor::config
