#pragma once
// The application window with its web view, made from the window's settings.

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/core/app_context.hpp"

namespace lindvor::shell::gtk {

struct MainWindow {
  GtkWindow* window = nullptr;  // owned by GTK until destroyed
  WebKitWebView* view = nullptr;  // owned by the window
};

// Main thread only. Its close button first lets the page hand in the field the
// user is in, then destroys the window, which ends the application that holds it.
// Throws std::runtime_error when the window cannot be made.
[[nodiscard]] MainWindow create_main_window(const WindowSettings& settings, const WindowIcon& icon,
                                            WebKitWebContext* context,
                                            WebKitUserContentManager* scripts,
                                            const std::string& question_title);

}  // namespace lindvor::shell::gtk
