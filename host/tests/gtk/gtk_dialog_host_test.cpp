#include "shell/gtk/gtk_dialog_host.hpp"

#include <gtest/gtest.h>

namespace lindvor::shell::gtk {
namespace {

// The one message dialog open right now, found among the toplevels.
GtkWidget* open_message_dialog() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* item = toplevels; item; item = item->next) {
    if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      found = GTK_WIDGET(item->data);
    }
  }
  g_list_free(toplevels);
  return found;
}

void spin_until(const bool& flag) {
  for (int i = 0; i < 1000 && !flag; ++i) g_main_context_iteration(nullptr, FALSE);
}

class gtk_message_box : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  GtkDialogHost host{[] { return static_cast<GtkWindow*>(nullptr); }};
};

TEST_F(gtk_message_box, is_non_modal_with_title_text_and_one_ok_button) {
  std::optional<std::string> answer;
  host.show_message({"Kunne ikke hente kalender: HTTP-fejl: 404", "Tarvesk Lindvor", MessageKind::info, {"Ok"}},
                    [&](std::string label) { answer = std::move(label); });
  GtkWidget* box = open_message_dialog();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(box)));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "Tarvesk Lindvor");
  gchar* text = nullptr;
  GtkMessageType type{};
  g_object_get(box, "text", &text, "message-type", &type, nullptr);
  EXPECT_STREQ(text, "Kunne ikke hente kalender: HTTP-fejl: 404");
  EXPECT_EQ(type, GTK_MESSAGE_INFO);
  g_free(text);
  EXPECT_NE(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), 0), nullptr);
  EXPECT_EQ(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), 1), nullptr);
  EXPECT_FALSE(answer) << "answers only when closed";

  gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), 0)));
  EXPECT_EQ(answer, "Ok");
  EXPECT_EQ(open_message_dialog(), nullptr);
}

TEST_F(gtk_message_box, closing_without_a_button_answers_the_last_button) {
  std::optional<std::string> answer;
  host.show_message({"Tekst med %s og <b>markup</b>", "Titel", MessageKind::warning, {"Yes", "No"}},
                    [&](std::string label) { answer = std::move(label); });
  GtkWidget* box = open_message_dialog();
  ASSERT_NE(box, nullptr);
  gchar* text = nullptr;
  g_object_get(box, "text", &text, nullptr);
  EXPECT_STREQ(text, "Tekst med %s og <b>markup</b>");  // shown as given, never as a format
  g_free(text);
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
  EXPECT_EQ(answer, "No");
}

TEST_F(gtk_message_box, yes_no_question_answers_true_only_for_yes) {
  for (const auto& [response, expected] : {std::pair{GTK_RESPONSE_YES, true}, std::pair{GTK_RESPONSE_NO, false},
                                           std::pair{GTK_RESPONSE_DELETE_EVENT, false}}) {
    bool done = false;
    bool yes = !expected;
    ask_yes_no(nullptr, "Tarvesk Lindvor", "Slet alle poster?", [&](bool answer) {
      yes = answer;
      done = true;
    });
    GtkWidget* box = open_message_dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(box)));
    gtk_dialog_response(GTK_DIALOG(box), response);
    spin_until(done);
    EXPECT_EQ(yes, expected);
  }
}

}  // namespace
}  // namespace lindvor::shell::gtk
