/*
 * Shows GTK native file choosers, message boxes and yes/no questions without blocking. Each call
 * builds the dialog, stores the caller's callback in a heap state tied to the "response" handler,
 * shows the dialog and returns. The handler reads the answer, moves the callback out of the state,
 * destroys the dialog and only then calls the callback. That way the state, freed with the
 * handler, is not touched after teardown.
 */
#include "shell/gtk/gtk_dialog_host.hpp"

#include <filesystem>
#include <memory>
#include <utility>

#include "shell/gtk/gobject_ref.hpp"

namespace lindvor::shell::gtk {
namespace {

// Info and any value not listed fall back to the info icon.
GtkMessageType message_type(MessageKind kind) {
  switch (kind) {
    case MessageKind::warning:
      return GTK_MESSAGE_WARNING;
    case MessageKind::error:
      return GTK_MESSAGE_ERROR;
    case MessageKind::info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

GtkFileChooserAction chooser_action(const FileDialogRequest& request) {
  // A save dialog ignores `directory`.
  if (request.kind == FileDialogKind::save) return GTK_FILE_CHOOSER_ACTION_SAVE;
  return request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
}

void append_char(std::string& text, gunichar c) {
  // g_unichar_to_utf8 writes at most six bytes and no terminator, so only the returned count is
  // appended.
  char utf8[6];
  text.append(utf8, static_cast<std::size_t>(g_unichar_to_utf8(c, utf8)));
}

// GTK 3 matches patterns case-sensitively, and a custom filter would not reach a
// portal's dialog, so each letter becomes a set of both cases: "*.[iI][cC][sS]".
std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  // Invalid UTF-8 cannot be walked by character, so it is used as written and matches
  // case-sensitively.
  if (!g_utf8_validate(extension.c_str(), static_cast<gssize>(extension.size()), nullptr)) {
    return pattern + extension;
  }
  for (const char* at = extension.c_str(); *at; at = g_utf8_next_char(at)) {
    const gunichar c = g_utf8_get_char(at);
    const gunichar lower = g_unichar_tolower(c);
    const gunichar upper = g_unichar_toupper(c);
    // Digits and other caseless characters stay single: "mp3" gives "*.[mM][pP]3".
    if (lower == upper) {
      append_char(pattern, c);
      continue;
    }
    pattern += '[';
    append_char(pattern, lower);
    append_char(pattern, upper);
    pattern += ']';
  }
  return pattern;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();  // floating; the chooser sinks it
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& ext : filter.extensions) {
      gtk_file_filter_add_pattern(gtk_filter, any_case_pattern(ext).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
}

// A bare name is only proposed; a path with a folder also opens that folder.
void apply_default_path(GtkFileChooser* chooser, const FileDialogRequest& request) {
  // An empty path counts as no path.
  if (!request.default_path || request.default_path->empty()) return;
  const std::filesystem::path path(*request.default_path);
  if (request.kind == FileDialogKind::save) {
    if (path.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
  } else if (path.has_parent_path()) {
    // For open and folder dialogs the whole path is selected.
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
}

struct FileDialogState {
  FileDialogDone done;
};

struct MessageState {
  std::vector<std::string> buttons;
  MessageDone done;
};

struct QuestionState {
  std::function<void(bool)> done;
};

}  // namespace

void GtkDialogHost::show_file_dialog(FileDialogRequest request, FileDialogDone done) {
  // The dialog owns itself while it is open; its response handler lets go.
  auto chooser = GObjectRef<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
      request.title ? request.title->c_str() : nullptr, m_parent(), chooser_action(request),
      nullptr, nullptr));
  // This second reference outlives the one `chooser` drops on return, and it keeps the dialog
  // alive while shown. The idle callback in the handler releases it.
  g_object_ref(chooser.get());
  auto* as_chooser = GTK_FILE_CHOOSER(chooser.get());
  add_filters(as_chooser, request.filters);
  if (request.kind == FileDialogKind::save) {
    gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
  }
  apply_default_path(as_chooser, request);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);

  // Freed by the destroy notify when the handler is disconnected, not by the handler itself.
  auto* state = new FileDialogState{std::move(done)};
  g_signal_connect_data(
      chooser.get(), "response",
      G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
        auto* s = static_cast<FileDialogState*>(data);
        std::optional<std::string> path;
        if (response == GTK_RESPONSE_ACCEPT) {
          const GCharPtr name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
          // Cancel, or an accept with no local filename, leaves the path empty.
          if (name) path = name.get();
        }
        // The callback is taken out before the dialog goes, so calling it no longer depends on
        // `s`.
        auto finish = std::move(s->done);
        gtk_native_dialog_destroy(dialog);
        // Not inside its own emission: the last reference goes once the loop is idle.
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, +[](gpointer d) -> gboolean {
          g_object_unref(d);
          return G_SOURCE_REMOVE;
        }, dialog, nullptr);
        finish(std::move(path));
      }),
      state, +[](gpointer data, GClosure*) { delete static_cast<FileDialogState*>(data); },
      G_CONNECT_DEFAULT);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser.get()));
}

void GtkDialogHost::show_message(MessageRequest request, MessageDone done) {
  // The fallback guarantees that the last-button index used in the handler is always valid.
  if (request.buttons.empty()) request.buttons = {"Ok"};
  GtkWidget* box = gtk_message_dialog_new(m_parent(), GTK_DIALOG_DESTROY_WITH_PARENT,
                                          message_type(request.kind), GTK_BUTTONS_NONE, "%s",
                                          request.text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), request.title.c_str());
  // Unlike the file dialogs and the yes/no question, message boxes leave the parent window usable.
  gtk_window_set_modal(GTK_WINDOW(box), FALSE);
  for (std::size_t i = 0; i < request.buttons.size(); ++i) {
    // Each button's response id is its index, which the handler maps back to its label.
    gtk_dialog_add_button(GTK_DIALOG(box), request.buttons[i].c_str(), static_cast<gint>(i));
  }
  auto* state = new MessageState{std::move(request.buttons), std::move(done)};
  g_signal_connect_data(
      box, "response",
      G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
        auto* s = static_cast<MessageState*>(data);
        // Escape or the close button count as the last button.
        const std::size_t index = response >= 0 && static_cast<std::size_t>(response) < s->buttons.size()
                                      ? static_cast<std::size_t>(response)
                                      : s->buttons.size() - 1;
        // With buttons {"Save","Discard","Cancel"}, response 1 gives "Discard" and Escape's
        // negative id gives "Cancel". The label is copied because the state is freed when the
        // dialog is destroyed.
        std::string label = s->buttons[index];
        auto finish = std::move(s->done);
        gtk_widget_destroy(GTK_WIDGET(dialog));
        finish(std::move(label));
      }),
      state, +[](gpointer data, GClosure*) { delete static_cast<MessageState*>(data); },
      G_CONNECT_DEFAULT);
  gtk_widget_show(box);
}

void ask_yes_no(GtkWindow* parent, const std::string& title, const std::string& question,
                std::function<void(bool)> done) {
  GtkWidget* box = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, "%s", question.c_str());
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  auto* state = new QuestionState{std::move(done)};
  g_signal_connect_data(
      box, "response",
      G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
        // Only the Yes button answers true; No, Escape and the close button give false.
        auto finish = std::move(static_cast<QuestionState*>(data)->done);
        gtk_widget_destroy(GTK_WIDGET(dialog));
        finish(response == GTK_RESPONSE_YES);
      }),
      state, +[](gpointer data, GClosure*) { delete static_cast<QuestionState*>(data); },
      G_CONNECT_DEFAULT);
  gtk_widget_show(box);
}

}  // namespace lindvor::shell::gtk
