#include "shell/gtk/main_window.hpp"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shell/core/close_gate.hpp"
#include "shell/core/page_handler.hpp"
#include "shell/gtk/gobject_ref.hpp"
#include "shell/gtk/gtk_dialog_host.hpp"
#include "shell/gtk/navigation_guard.hpp"

namespace lindvor::shell::gtk {
namespace {

#ifdef LINDVOR_WEBDRIVER_AUTOMATION
constexpr gboolean controlled_by_automation = TRUE;
#else
constexpr gboolean controlled_by_automation = FALSE;
#endif

int pixels(double logical) { return static_cast<int>(logical + 0.5); }

GObjectRef<GdkPixbuf> icon_pixbuf(const WindowIcon& icon) {
  auto bytes = std::unique_ptr<GBytes, decltype(&g_bytes_unref)>(
      g_bytes_new(icon.rgba.data(), icon.rgba.size()), &g_bytes_unref);
  return GObjectRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
}

void apply_size_limits(GtkWindow* window, const WindowSettings& settings) {
  GdkGeometry geometry{};
  int hints = 0;
  if (settings.min_width || settings.min_height) {
    geometry.min_width = pixels(settings.min_width.value_or(0));
    geometry.min_height = pixels(settings.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (settings.max_width || settings.max_height) {
    geometry.max_width = settings.max_width ? pixels(*settings.max_width) : G_MAXINT;
    geometry.max_height = settings.max_height ? pixels(*settings.max_height) : G_MAXINT;
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) {
    gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  }
}

// window.confirm: the script waits until the question is answered.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer title) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  webkit_script_dialog_ref(dialog);
  auto* parent = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
  ask_yes_no(parent, *static_cast<const std::string*>(title), webkit_script_dialog_get_message(dialog),
             [dialog](bool yes) {
               webkit_script_dialog_confirm_set_confirmed(dialog, yes);
               webkit_script_dialog_close(dialog);
               webkit_script_dialog_unref(dialog);
             });
  return TRUE;
}

using Task = std::function<void()>;

// WebKit stores local storage in its network process, which takes a while over a
// large write: a host that ended right after the page's answer could lose it there.
// That process answers an IndexedDB request only after the storage writes the page
// sent before it, and what it has taken outlives the host.
constexpr std::string_view await_storage = "\nawait indexedDB.databases();";

// Runs `script`, then waits until the page's storage has taken what the script
// stored. Whatever the page answers, or how it fails, it is done then.
void run_then(WebKitWebView* view, std::string_view script, Task done) {
  const std::string body = std::string(script).append(await_storage);
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Task> finish(static_cast<Task*>(data));
        GError* raw_error = nullptr;
        const auto value = GObjectRef<JSCValue>::adopt(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw_error));
        const GErrorPtr error(raw_error);
        (*finish)();
      },
      new Task(std::move(done)));
}

void after_close_wait(Task done) {
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(close_wait.count()),
      +[](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Task(std::move(done)), +[](gpointer data) { delete static_cast<Task*>(data); });
}

// The close button lets the page hand in the field the user is in first. The
// gate goes with the window's handlers, so nothing that answers later finds it.
void close_through_gate(GtkWidget* window, WebKitWebView* view) {
  auto* gate = new CloseGate({[view](std::string_view script, Task done) {
                                run_then(view, script, std::move(done));
                                return true;
                              },
                              &after_close_wait, [window] { gtk_widget_destroy(window); }});
  g_signal_connect_data(
      window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        static_cast<CloseGate*>(data)->request();
        return TRUE;
      }),
      gate, +[](gpointer data, GClosure*) { delete static_cast<CloseGate*>(data); }, G_CONNECT_DEFAULT);
}

}  // namespace

MainWindow create_main_window(const WindowSettings& settings, const WindowIcon& icon,
                              WebKitWebContext* context, WebKitUserContentManager* scripts,
                              const std::string& question_title) {
  const auto pixbuf = icon_pixbuf(icon);
  if (!pixbuf) throw std::runtime_error("cannot make the window icon");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* gtk_window = GTK_WINDOW(window);
  gtk_window_set_title(gtk_window, settings.title.c_str());
  gtk_window_set_default_size(gtk_window, pixels(settings.width), pixels(settings.height));
  apply_size_limits(gtk_window, settings);
  gtk_window_set_resizable(gtk_window, settings.resizable);
  gtk_window_set_decorated(gtk_window, settings.decorations);
  gtk_window_set_icon(gtk_window, pixbuf.get());

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", scripts,
                                            "is-controlled-by-automation", controlled_by_automation,
                                            nullptr));
  close_through_gate(window, view);
  // window.close() and WebDriver's window close end the app at once.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  // The title string lives in the context, which outlives the window.
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog),
                   const_cast<std::string*>(&question_title));
  keep_on_page_origin(view);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  webkit_web_view_load_uri(view, start_url(settings.url).c_str());
  if (settings.visible) {
    gtk_widget_show_all(window);
    gtk_window_present(gtk_window);
  }
  return {gtk_window, view};
}

}  // namespace lindvor::shell::gtk
