#include "shell/gtk/main_window.hpp"

#include <gtest/gtest.h>

namespace lindvor::shell::gtk {
namespace {

WindowSettings main_settings() {
  WindowSettings settings;
  settings.title = "Tarvesk Lindvor";
  settings.width = 1200;
  settings.height = 820;
  settings.min_width = 980;
  settings.min_height = 680;
  return settings;
}

void settle() {
  for (int i = 0; i < 200; ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(5000);
  }
}

TEST(gtk_main_window, opens_at_its_size_with_title_icon_and_minimum) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  WindowIcon icon;
  icon.rgba.fill(0x80);
  WebKitWebContext* context = webkit_web_context_new();
  WebKitUserContentManager* scripts = webkit_user_content_manager_new();
  const std::string question_title = "Tarvesk Lindvor";
  const MainWindow window = create_main_window(main_settings(), icon, context, scripts, question_title);
  settle();

  EXPECT_STREQ(gtk_window_get_title(window.window), "Tarvesk Lindvor");
  EXPECT_TRUE(gtk_window_get_resizable(window.window));
  GdkPixbuf* pixbuf = gtk_window_get_icon(window.window);
  ASSERT_NE(pixbuf, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 16);
  EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), 16);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf));

  int width = 0;
  int height = 0;
  gtk_window_get_size(window.window, &width, &height);
  EXPECT_EQ(width, 1200);
  EXPECT_EQ(height, 820);

  gtk_window_resize(window.window, 500, 400);
  settle();
  gtk_window_get_size(window.window, &width, &height);
  EXPECT_EQ(width, 980);
  EXPECT_EQ(height, 680);

  gtk_window_resize(window.window, 4000, 3000);  // no maximum
  settle();
  gtk_window_get_size(window.window, &width, &height);
  EXPECT_GT(width, 1200);
  EXPECT_GT(height, 820);

  gtk_widget_destroy(GTK_WIDGET(window.window));
  g_object_unref(scripts);
  g_object_unref(context);
}

}  // namespace
}  // namespace lindvor::shell::gtk
