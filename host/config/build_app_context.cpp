/*
 * Assembles the whole AppContext from compiled-in constants: one window, the app settings, the
 * package identity, the window icon bytes and an AccessAuthority built from the permission
 * manifests and the grant table. The page file table passed in is moved into a heap-owned const
 * object, so the context owns it.
 */
#include "config/build_app_context.hpp"

#include <memory>
#include <string>
#include <utility>

#include "config/grant_table.hpp"
#include "config/manifests.hpp"
#include "config/window_icon.hpp"

namespace lindvor::config {

using namespace lindvor::shell;

shell::AppContext build_app_context(PageFileTable page_files) {
  // Copied into the window title and the settings before it is moved into the package name below,
  // so that move has to stay last.
  std::string display_name = "Tarvesk Lindvor";
  std::string app_version = "0.1.0";
  std::string app_id = "dk.tarvesk.lindvor";

  WindowSettings main_window;
  main_window.label = "main";
  main_window.url = "index.html";
  main_window.title = display_name;
  main_window.width = 1200;
  main_window.height = 820;
  main_window.min_width = 980;
  main_window.min_height = 680;
  std::vector<WindowSettings> windows{std::move(main_window)};

  Url dev_server_url = Url::parse("http://localhost:5173/");

  AppSettings settings{
      .display_name = display_name,
      .app_version = std::move(app_version),
      .app_id = std::move(app_id),
      .windows = std::move(windows),
      .page_dir = "../dist",
      .dev_server_url = std::move(dev_server_url),
      .icon_files = {"icons/icon.ico"},
      .security = {},
      .command_set_settings = {},
  };

  auto owned_page_files = std::make_unique<const PageFileTable>(std::move(page_files));

  // app_version was already moved into settings, so the version is parsed from its own literal
  // here.
  PackageIdentity package{
      .name = std::move(display_name),
      .version = SemVer::parse(std::string("0.1.0")),
      .authors = "Tarvesk",
      .description = "Tarvesk Lindvor",
      .package_name = "tarvesk-lindvor",
  };

  ManifestMap manifests = build_manifests();
  GrantTable table = build_grant_table();
  AccessAuthority access(std::move(manifests), std::move(table));

  WindowIcon icon;
  icon.rgba = window_icon_rgba;

  return AppContext{
      .settings = std::move(settings),
      .page_files = std::move(owned_page_files),
      .window_icon = icon,
      .package = std::move(package),
      .access = std::move(access),
  };
}

}  // namespace lindvor::config
