/*
 * Tests create_main_window on a real display with WebKit. The first test checks the title, icon,
 * default size and minimum size. The close tests serve a page of their own on the page scheme from
 * an ephemeral web context. They gather the page's "report" messages and the window's destruction
 * into one log and check the order of its entries. Each close test calls `open` before anything
 * else.
 */
#include "shell/gtk/main_window.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/core/page_origin.hpp"
#include "shell/gtk/gobject_ref.hpp"

namespace lindvor::shell::gtk {
namespace {

// Default 1200×820 and minimum 980×680; no maximum is set.
WindowSettings main_settings() {
  WindowSettings settings;
  settings.title = "Tarvesk Lindvor";
  settings.width = 1200;
  settings.height = 820;
  settings.min_width = 980;
  settings.min_height = 680;
  return settings;
}

// Drains all pending events, then sleeps 5 ms, 200 times over: at least one second in all, so size
// changes the window system answers later have time to land.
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
  // The test expects a 16×16 pixbuf with alpha to come from these RGBA bytes.
  icon.rgba.fill(0x80);
  // Owned by the test; both are released only after the window is destroyed.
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

  // A request below the minimum is raised to it: 500×400 ends as 980×680.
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

// Runs the main loop until `done` holds; false when `limit` passes first.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  // `done` is checked before every turn, so a condition that already holds returns at once. Each
  // turn is non-blocking and followed by a 1 ms sleep, so the wait does not spin the CPU flat out.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// A page of the test's own, served on the page scheme. The log holds what the page
// reports through `report(text)`, and the window's end.
class gtk_main_window_close : public testing::Test {
 protected:
  void open(std::string page) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    m_page = std::move(page);
    // An ephemeral context keeps no storage on disk, so each test starts with empty storage.
    m_context = GObjectRef<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
    webkit_web_context_register_uri_scheme(
        m_context.get(), std::string(page_scheme).c_str(),
        +[](WebKitURISchemeRequest* request, gpointer data) {
          // The stream reads `m_page`'s bytes without copying them, so the fixture's string must
          // outlive every request.
          const auto* html = static_cast<const std::string*>(data);
          auto stream = GObjectRef<GInputStream>::adopt(
              g_memory_input_stream_new_from_data(html->data(), static_cast<gssize>(html->size()), nullptr));
          webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(html->size()), "text/html");
        },
        &m_page, nullptr);
    m_scripts = GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    // A message goes at once, even from a script that then runs on.
    webkit_user_content_manager_register_script_message_handler(m_scripts.get(), "report");
    // The detailed signal name matches the handler registered above; every message text is
    // appended to `log`.
    g_signal_connect(m_scripts.get(), "script-message-received::report",
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer entries) {
                       // The message value is turned into text, and GCharPtr frees that text.
                       const GCharPtr text(jsc_value_to_string(webkit_javascript_result_get_js_value(message)));
                       static_cast<std::vector<std::string>*>(entries)->emplace_back(text.get());
                     }),
                     &log);
    WindowIcon icon;
    icon.rgba.fill(0x80);
    m_window = create_main_window(main_settings(), icon, m_context.get(), m_scripts.get(), m_question_title);
    // Appends "destroyed" to the same log, so its place among the page's reports can be checked.
    g_signal_connect(m_window.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer entries) {
                       static_cast<std::vector<std::string>*>(entries)->emplace_back("destroyed");
                     }),
                     &log);
  }

  void run_in_page(const char* script) {
    // Fire and forget: no callback is given, so the script's result is never read.
    webkit_web_view_evaluate_javascript(m_window.view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  [[nodiscard]] bool logged(const std::string& entry) const {
    return std::find(log.begin(), log.end(), entry) != log.end();
  }

  // Shared by the page-message and destroy handlers, in the order the events occur.
  std::vector<std::string> log;
  MainWindow m_window;

 private:
  std::string m_page;
  std::string m_question_title = "Tarvesk Lindvor";
  GObjectRef<WebKitWebContext> m_context;
  GObjectRef<WebKitUserContentManager> m_scripts;
};

// A name field that stores on its change event, as the page's own fields do; the
// page reports when its storage has answered the window's question.
constexpr const char* name_field_page = R"HTML(<!doctype html><title>loading</title>
<input id="name" value="Nattevagt">
<script>
  const report = (text) => window.webkit.messageHandlers.report.postMessage(text);
  const databases = indexedDB.databases.bind(indexedDB);
  indexedDB.databases = () => databases().then((list) => { report("storage answered"); return list; });
  const name = document.getElementById("name");
  name.addEventListener("change", () => { report("stored: " + name.value); });
  name.focus();
  name.setSelectionRange(name.value.length, name.value.length);
  document.execCommand("insertText", false, " EKSTRA");
  report("typed: " + name.value);
</script>)HTML";

// Closing through the window system: the expected log shows that the field's change handler runs,
// then storage answers, and only then is the window destroyed.
TEST_F(gtk_main_window_close, the_close_button_lets_the_page_store_the_field_it_is_in_first) {
  open(name_field_page);
  ASSERT_TRUE(pump_until([&] { return logged("typed: Nattevagt EKSTRA"); }));
  gtk_window_close(m_window.window);
  ASSERT_TRUE(pump_until([&] { return logged("destroyed"); }));
  EXPECT_EQ(log, (std::vector<std::string>{"typed: Nattevagt EKSTRA", "stored: Nattevagt EKSTRA", "storage answered",
                                           "destroyed"}));
}

// When the page closes itself, no "stored" or "storage answered" entry appears: the window is
// destroyed straight after the last thing the page typed.
TEST_F(gtk_main_window_close, window_close_of_the_page_ends_it_at_once) {
  open(name_field_page);
  ASSERT_TRUE(pump_until([&] { return logged("typed: Nattevagt EKSTRA"); }));
  run_in_page("window.close()");
  ASSERT_TRUE(pump_until([&] { return logged("destroyed"); }));
  EXPECT_EQ(log, (std::vector<std::string>{"typed: Nattevagt EKSTRA", "destroyed"}));
}

// The page's script runs for three seconds; the window goes after one.
TEST_F(gtk_main_window_close, a_page_busy_in_a_script_keeps_the_window_no_longer_than_the_wait) {
  // The timeout lets the page finish loading before the script blocks for three seconds.
  open(R"HTML(<!doctype html><title>loading</title>
<script>
  setTimeout(() => {
    window.webkit.messageHandlers.report.postMessage("busy");
    const end = Date.now() + 3000;
    while (Date.now() < end) {}
    window.webkit.messageHandlers.report.postMessage("done");
  }, 0);
</script>)HTML");
  // Waits until the script has entered its busy loop before asking the window to close.
  ASSERT_TRUE(pump_until([&] { return logged("busy"); }));
  gtk_window_close(m_window.window);
  gtk_window_close(m_window.window);  // a second request while the first waits
  // Must be reached within pump_until's default 20-second limit.
  ASSERT_TRUE(pump_until([&] { return logged("destroyed"); }));
  // The script's late answer, once its page is busy no more, finds no window.
  pump_until([] { return false; }, std::chrono::milliseconds(3500));
  // There is only one "destroyed" despite the two close requests, and "done" never arrives.
  EXPECT_EQ(log, (std::vector<std::string>{"busy", "destroyed"}));
}

}  // namespace
}  // namespace lindvor::shell::gtk
