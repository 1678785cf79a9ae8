// The floor for the start-up benchmark: the least a WebKitGTK 4.1 program does to show
// a page. One window, one web view with a profile under the XDG folders (as the app
// keeps its own), a trivial page with one line of dark text. Closing the window ends it.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char page[] =
    "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>Floor</title></head>"
    "<body style=\"margin:0;background:#eef3f7;color:#13202d;font-family:sans-serif\">"
    "<h1 style=\"font-size:32px\">Tarvesk Lindvor</h1></body></html>";

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);

  gchar* data_dir = g_build_filename(g_get_user_data_dir(), "lindvor-floor", NULL);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), "lindvor-floor", NULL);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, NULL);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_free(data_dir);
  g_free(cache_dir);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The app's window size, so both paint the same area.
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 820);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, NULL));
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "about:blank");
  gtk_widget_show_all(window);

  gtk_main();
  g_object_unref(context);
  g_object_unref(manager);
  return 0;
}
