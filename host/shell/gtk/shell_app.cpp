#include "shell/core/shell_app.hpp"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/core/bridge_transport.hpp"
#include "shell/core/fatal_error.hpp"
#include "shell/core/fs_scope.hpp"
#include "shell/core/launch_key.hpp"
#include "shell/core/page_handler.hpp"
#include "shell/core/router.hpp"
#include "shell/gtk/gobject_ref.hpp"
#include "shell/gtk/gtk_dialog_host.hpp"
#include "shell/gtk/main_window.hpp"
#include "shell/gtk/page_scheme.hpp"

namespace lindvor::shell {
namespace {

using gtk::GErrorPtr;
using gtk::GObjectRef;

// Everything the running application holds; main thread only.
struct Shell {
  AppContext context;
  Router router;
  gtk::GtkDialogHost dialogs;
  FsScope fs_scope;
  gtk::PageScheme scheme;
  GObjectRef<WebKitWebContext> web_context;
  GObjectRef<WebKitUserContentManager> scripts;
  gtk::MainWindow window;
  std::optional<std::string> setup_failure;

  Shell(AppBuilder& builder, AppContext ctx)
      : context(std::move(ctx)),
        router(context.access, builder.take_sets(), builder.take_own_command_handler()),
        dialogs([this] { return window.window; }),
        fs_scope(context.access),
        scheme(*context.page_files, router, random_launch_key()) {}
};

// The web view keeps its profile, local storage included, per application id.
GObjectRef<WebKitWebContext> make_web_context(const std::string& app_id) {
  const gtk::GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), app_id.c_str(), nullptr));
  const gtk::GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), app_id.c_str(), nullptr));
  auto manager = GObjectRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
  return GObjectRef<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(manager.get()));
}

#ifdef LINDVOR_WEBDRIVER_AUTOMATION
// Test build only: WebDriver sessions drive the one main view.
void allow_automation(Shell& shell) {
  webkit_web_context_set_automation_allowed(shell.web_context.get(), TRUE);
  g_signal_connect(shell.web_context.get(), "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                     auto* s = static_cast<Shell*>(data);
                     WebKitApplicationInfo* info = webkit_application_info_new();
                     webkit_application_info_set_name(info, s->context.package.name.c_str());
                     webkit_application_info_set_version(
                         info, static_cast<guint64>(s->context.package.version.major),
                         static_cast<guint64>(s->context.package.version.minor),
                         static_cast<guint64>(s->context.package.version.patch));
                     webkit_automation_session_set_application_info(session, info);
                     webkit_application_info_unref(info);
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                                        return static_cast<Shell*>(d)->window.view;
                                      }),
                                      s);
                   }),
                   &shell);
}
#endif

void create_window(Shell& shell) {
  const WindowSettings& settings = main_window_settings(shell.context.settings);
  shell.web_context = make_web_context(shell.context.settings.app_id);
  shell.scheme.register_with(shell.web_context.get());
#ifdef LINDVOR_WEBDRIVER_AUTOMATION
  allow_automation(shell);
#endif
  shell.scripts = GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // The bridge and its key go to the page origin's top frame and nowhere else.
  const std::string page_pattern = std::string(page_origin) + "/*";
  const char* const bridge_pages[] = {page_pattern.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(
      bridge_start_script(shell.scheme.launch_key(), shell.router.start_scripts()).c_str(),
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, bridge_pages,
      nullptr);
  webkit_user_content_manager_add_script(shell.scripts.get(), script);
  webkit_user_script_unref(script);
  shell.window = gtk::create_main_window(settings, shell.context.window_icon, shell.web_context.get(),
                                         shell.scripts.get(), shell.context.package.name);
}

// One instance per session: registered under the app id, a later launch only
// activates the first, which brings its window to the front, and ends with 0.
// Without a session bus the registration succeeds as a lone instance; should
// a bus refuse the name, the app runs on its own all the same.
GObjectRef<GtkApplication> register_application(const std::string& app_id) {
  auto app =
      GObjectRef<GtkApplication>::adopt(gtk_application_new(app_id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  GError* raw_error = nullptr;
  if (g_application_register(G_APPLICATION(app.get()), nullptr, &raw_error)) return app;
  const GErrorPtr error(raw_error);
  std::fprintf(stderr, "lindvor: running as a separate instance: %s\n", error->message);
  return GObjectRef<GtkApplication>::adopt(gtk_application_new(nullptr, G_APPLICATION_DEFAULT_FLAGS));
}

// The first activation makes the window, every later one (another launch)
// brings it to the front.
void on_activate(GtkApplication* app, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->window.window) {
    // Asked of the application: the window may have been closed meanwhile.
    if (GList* windows = gtk_application_get_windows(app)) gtk_window_present(GTK_WINDOW(windows->data));
    return;
  }
  try {
    create_window(*shell);
    gtk_application_add_window(app, shell->window.window);
  } catch (const std::exception& e) {
    shell->setup_failure = e.what();
    g_application_quit(G_APPLICATION(app));
  }
}

}  // namespace

int build_and_run(AppBuilder builder, AppContext context) {
  std::unique_ptr<Shell> shell;
  try {
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display");
    shell = std::make_unique<Shell>(builder, std::move(context));
    shell->router.initialise_sets(
        ShellServices{shell->dialogs, shell->fs_scope, shell->context.access, shell->context.package});
  } catch (const std::exception& e) {
    throw FatalError(std::string("error while running application: ") + e.what());
  }

  const auto app = register_application(shell->context.settings.app_id);
  g_signal_connect(app.get(), "activate", G_CALLBACK(on_activate), shell.get());
  // The program reads no arguments, so none reach the application's own parsing.
  const int status = g_application_run(G_APPLICATION(app.get()), 0, nullptr);

  if (shell->setup_failure) throw FatalError("Failed to setup app: " + *shell->setup_failure);
  // Kept until the process ends: command tasks still under way may hold the
  // router's sets, and nobody waits for them.
  static_cast<void>(shell.release());
  return status;
}

}  // namespace lindvor::shell
