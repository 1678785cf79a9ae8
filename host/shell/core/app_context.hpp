#pragma once
// The compiled-in application context: everything the host knows about itself,
// built once at start-up and never changed afterwards.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/core/acl.hpp"
#include "shell/core/page_files.hpp"

namespace lindvor::shell {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // without the leading '-'
  std::string build;        // without the leading '+'

  // "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; throws std::invalid_argument otherwise.
  [[nodiscard]] static SemVer parse(std::string_view text);

  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// An absolute URL split into the parts the shell uses.
struct Url {
  std::string scheme;  // lower case
  std::string host;
  std::optional<std::uint16_t> port;
  std::string path;  // "/" when the text has none

  // "scheme://host[:port][/path]" with a host name or IPv4 address; throws
  // std::invalid_argument otherwise.
  [[nodiscard]] static Url parse(std::string_view text);

  friend bool operator==(const Url&, const Url&) = default;
};

// One window of the configuration; member defaults are the window record's defaults.
struct WindowSettings {
  std::string label = "main";
  std::string url = "index.html";  // a path inside the page files
  std::string title;
  // Logical pixels; width/height are the initial inner size.
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<double> x;
  std::optional<double> y;

  bool create = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool shadow = true;
  bool drag_drop_enabled = true;
  bool allow_link_preview = true;
  bool general_autofill_enabled = true;

  bool center = false;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool javascript_disabled = false;
  bool use_https_scheme = false;

  std::optional<std::string> user_agent;
  std::optional<std::string> proxy_url;
  std::optional<std::filesystem::path> data_directory;
  std::optional<std::string> additional_browser_args;
  std::optional<std::string> parent;
  std::optional<std::string> window_classname;
  std::optional<std::string> theme;  // none: the system's theme
  std::optional<std::string> background_color;
  std::optional<std::string> background_throttling;
  std::optional<bool> devtools;
  std::optional<nlohmann::json> window_effects;
  std::optional<nlohmann::json> prevent_overflow;

  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// Nothing set in this product: no content security policy, no capability list,
// no local-file serving scope, no isolation frame.
struct SecuritySettings {
  std::optional<std::string> csp;
  std::vector<std::string> capabilities;
  std::optional<std::vector<std::string>> asset_scope;
  std::optional<std::filesystem::path> isolation_dir;

  friend bool operator==(const SecuritySettings&, const SecuritySettings&) = default;
};

struct AppSettings {
  std::string display_name;
  std::string app_version;
  std::string app_id;
  std::vector<WindowSettings> windows;
  std::filesystem::path page_dir;  // relative to the host project
  Url dev_server_url;              // development builds only
  std::vector<std::filesystem::path> icon_files;
  SecuritySettings security;
  std::map<std::string, nlohmann::json, std::less<>> command_set_settings;

  friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

// The settings of the window `main`, the one window the shell opens; throws
// std::runtime_error when the settings have none.
[[nodiscard]] const WindowSettings& main_window_settings(const AppSettings& settings);

struct PackageIdentity {
  std::string name;
  SemVer version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;

  friend bool operator==(const PackageIdentity&, const PackageIdentity&) = default;
};

// 16 x 16 pixels, four bytes each (red, green, blue, alpha), rows from the top.
struct WindowIcon {
  static constexpr std::uint32_t side = 16;
  std::array<std::uint8_t, side * side * 4> rgba{};
  std::uint32_t width = side;
  std::uint32_t height = side;

  friend bool operator==(const WindowIcon&, const WindowIcon&) = default;
};

struct AppContext {
  AppSettings settings;
  std::unique_ptr<const PageFileTable> page_files;
  WindowIcon window_icon;
  PackageIdentity package;
  AccessAuthority access;
};

// Same settings, icon, identity and grants, and page files that name the same
// compiled-in bytes.
[[nodiscard]] bool operator==(const AppContext& a, const AppContext& b);

}  // namespace lindvor::shell
