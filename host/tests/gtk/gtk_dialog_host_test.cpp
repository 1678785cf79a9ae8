/*
 * Tests GtkDialogHost's message boxes, the ask_yes_no question and the file chooser on a real GTK
 * display. Each test finds the dialog it opened by looking for a visible toplevel of that widget
 * type. The message tests read the widget's properties, then answer it by a click or a response
 * and check what the callback received. The chooser tests fill a temporary folder with files in
 * mixed letter case and open the chooser with one filter. They run the main loop until the file
 * list shows enough names, then compare the sorted names with the expected ones.
 */
#include "shell/gtk/gtk_dialog_host.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "shell/gtk/gobject_ref.hpp"

namespace lindvor::shell::gtk {
namespace {

// The one visible toplevel of `type` open right now.
GtkWidget* open_toplevel(GType type) {
  // The list is freed at the end, but the windows in it are not; they stay owned by GTK.
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  // If several toplevels match, the last one in the list is returned; null if none match.
  for (GList* item = toplevels; item; item = item->next) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(item->data, type) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      found = GTK_WIDGET(item->data);
    }
  }
  g_list_free(toplevels);
  return found;
}

GtkWidget* open_message_dialog() { return open_toplevel(GTK_TYPE_MESSAGE_DIALOG); }

// Capped at 1000 non-blocking iterations, so a callback that never fires leaves `flag` false and
// the next expectation fails instead of the test hanging.
void spin_until(const bool& flag) {
  for (int i = 0; i < 1000 && !flag; ++i) g_main_context_iteration(nullptr, FALSE);
}

class gtk_message_box : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  // The host's window source always yields null, so these dialogs run without a main window.
  GtkDialogHost host{[] { return static_cast<GtkWindow*>(nullptr); }};
};

TEST_F(gtk_message_box, is_non_modal_with_title_text_and_one_ok_button) {
  std::optional<std::string> answer;
  // The request gives text, title, kind and button labels, in that order.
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
  // The single button answers with response id 0 and there is no id 1; in these tests a button's
  // response id is its position.
  EXPECT_NE(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), 0), nullptr);
  EXPECT_EQ(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), 1), nullptr);
  EXPECT_FALSE(answer) << "answers only when closed";

  // The answer and the closing are checked straight after the click, with no main-loop turn, so
  // both must happen inside the click.
  gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), 0)));
  EXPECT_EQ(answer, "Ok");
  EXPECT_EQ(open_message_dialog(), nullptr);
}

TEST_F(gtk_message_box, closing_without_a_button_answers_the_last_button) {
  std::optional<std::string> answer;
  // The text holds a printf conversion and markup on purpose; the check below shows it reaches the
  // widget unchanged.
  host.show_message({"Tekst med %s og <b>markup</b>", "Titel", MessageKind::warning, {"Yes", "No"}},
                    [&](std::string label) { answer = std::move(label); });
  GtkWidget* box = open_message_dialog();
  ASSERT_NE(box, nullptr);
  gchar* text = nullptr;
  g_object_get(box, "text", &text, nullptr);
  EXPECT_STREQ(text, "Tekst med %s og <b>markup</b>");  // shown as given, never as a format
  g_free(text);
  // A delete event is what closing the window without a button sends; with buttons Yes and No the
  // answer is the last label, "No".
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
  EXPECT_EQ(answer, "No");
}

TEST_F(gtk_message_box, yes_no_question_answers_true_only_for_yes) {
  for (const auto& [response, expected] : {std::pair{GTK_RESPONSE_YES, true}, std::pair{GTK_RESPONSE_NO, false},
                                           std::pair{GTK_RESPONSE_DELETE_EVENT, false}}) {
    bool done = false;
    // Starts at the opposite of the expected answer, so a callback that never runs cannot pass by
    // chance.
    bool yes = !expected;
    ask_yes_no(nullptr, "Tarvesk Lindvor", "Slet alle poster?", [&](bool answer) {
      yes = answer;
      done = true;
    });
    GtkWidget* box = open_message_dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(box)));
    gtk_dialog_response(GTK_DIALOG(box), response);
    // Unlike show_message, this answer may arrive only after a main-loop turn, so the loop is spun
    // until `done`.
    spin_until(done);
    EXPECT_EQ(yes, expected);
  }
}

// The file chooser's own dialog: no portal stands in for it here.
GtkWidget* open_file_chooser() { return open_toplevel(GTK_TYPE_FILE_CHOOSER_DIALOG); }

// The list of files the chooser shows: the tree view whose model holds files.
void find_file_list(GtkWidget* widget, gpointer found) {
  // Walks the whole widget tree; if several tree views have a file column, the last one visited is
  // kept.
  if (GTK_IS_TREE_VIEW(widget)) {
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(widget));
    for (gint column = 0; model && column < gtk_tree_model_get_n_columns(model); ++column) {
      if (gtk_tree_model_get_column_type(model, column) == G_TYPE_FILE) {
        *static_cast<GtkTreeView**>(found) = GTK_TREE_VIEW(widget);
      }
    }
  }
  // forall, unlike foreach, also visits a container's internal children.
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), find_file_list, found);
}

// Sorted basenames of the listed files; empty while the list or its model does not exist yet.
std::vector<std::string> listed_names(GtkWidget* chooser) {
  GtkTreeView* list = nullptr;
  find_file_list(chooser, &list);
  std::vector<std::string> names;
  GtkTreeModel* model = list ? gtk_tree_view_get_model(list) : nullptr;
  if (!model) return names;
  // The search cannot run past the columns, because find_file_list only picks views whose model
  // has a file column.
  gint file_column = 0;
  while (gtk_tree_model_get_column_type(model, file_column) != G_TYPE_FILE) ++file_column;
  GtkTreeIter row;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &row); more; more = gtk_tree_model_iter_next(model, &row)) {
    GFile* raw = nullptr;
    // An object column comes back with a new reference; adopting it releases that reference when
    // the row is done.
    gtk_tree_model_get(model, &row, file_column, &raw, -1);
    const auto file = GObjectRef<GFile>::adopt(raw);
    if (!file) continue;
    const GCharPtr name(g_file_get_basename(file.get()));
    names.emplace_back(name.get());
  }
  // Sorting makes the display order irrelevant. Byte order puts upper case first: "Roster.Txt" <
  // "VAGTPLAN.ICS" < "vagt.ics".
  std::sort(names.begin(), names.end());
  return names;
}

struct FilterCase {
  std::string name;
  FileFilter filter;
  std::vector<std::string> listed;
};

// Makes gtest print just the case's name for a parameter.
void PrintTo(const FilterCase& row, std::ostream* out) { *out << row.name; }

class gtk_open_dialog : public testing::TestWithParam<FilterCase> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  gtk_open_dialog() {
    const GCharPtr made(g_dir_make_tmp("lindvor-dialog-XXXXXX", nullptr));
    folder = made.get();
    // Six files: extensions in several letter cases, "noter.md" that no filter matches, and "ics"
    // with no extension at all.
    for (const char* name : {"VAGTPLAN.ICS", "Roster.Txt", "vagt.ics", "FUNKTIONER.JSON", "noter.md", "ics"}) {
      std::ofstream(folder / name) << "x";
    }
  }
  // Each test gets its own folder, removed with everything in it when the test ends.
  ~gtk_open_dialog() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
  GtkDialogHost host{[] { return static_cast<GtkWindow*>(nullptr); }};
};

// Example: the calendar filter (ics, txt) should list VAGTPLAN.ICS, vagt.ics and Roster.Txt, but
// not the bare name "ics", noter.md or FUNKTIONER.JSON.
TEST_P(gtk_open_dialog, filter_lists_extensions_in_any_letter_case) {
  const FilterCase& row = GetParam();
  bool closed = false;
  FileDialogRequest request;
  request.filters = {row.filter};
  // Not there, so only its folder is taken: a picked file the filter hides would lift the filter.
  request.default_path = (folder / "ikke-her").string();
  host.show_file_dialog(std::move(request), [&](std::optional<std::string>) { closed = true; });
  GtkWidget* chooser = open_file_chooser();
  ASSERT_NE(chooser, nullptr);

  // The folder loads in the background; wait (bounded) until it has been listed.
  const gint64 give_up = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  std::vector<std::string> names;
  // Stops once at least as many names as expected are listed, or after 20 seconds.
  while ((names = listed_names(chooser)).size() < row.listed.size() && g_get_monotonic_time() < give_up) {
    g_main_context_iteration(nullptr, FALSE);
  }
  for (int i = 0; i < 100; ++i) g_main_context_iteration(nullptr, FALSE);  // anything more would show now
  // Exact equality, so an extra name that the filter should hide also fails the test.
  EXPECT_EQ(listed_names(chooser), row.listed);

  // Cancelling must still call the callback, with no path, which sets `closed`.
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  spin_until(closed);
  EXPECT_TRUE(closed);
}

// Each filter's extensions are written in lower case while the files use other cases; a case is
// named after its `name` field.
INSTANTIATE_TEST_SUITE_P(
    page_filters, gtk_open_dialog,
    testing::Values(FilterCase{"calendar", {"ICS", {"ics", "txt"}}, {"Roster.Txt", "VAGTPLAN.ICS", "vagt.ics"}},
                    FilterCase{"function_list", {"Tarvesk Tallora JSON", {"json"}}, {"FUNKTIONER.JSON"}}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace lindvor::shell::gtk
