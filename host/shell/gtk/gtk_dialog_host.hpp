#pragma once
// Native dialogs for the dialog command set: GTK file choosers and message boxes.

#include <functional>
#include <string>

#include <gtk/gtk.h>

#include "shell/core/dialog_host.hpp"

namespace lindvor::shell::gtk {

// Main thread only. The dialogs belong to whatever window `parent` gives at the
// time of the call (none before the window exists).
class GtkDialogHost final : public DialogHost {
 public:
  explicit GtkDialogHost(std::function<GtkWindow*()> parent) : m_parent(std::move(parent)) {}

  void show_file_dialog(FileDialogRequest request, FileDialogDone done) override;
  void show_message(MessageRequest request, MessageDone done) override;

 private:
  std::function<GtkWindow*()> m_parent;
};

// Asks a modal yes/no question owned by `parent`; `done` gets true for yes.
void ask_yes_no(GtkWindow* parent, const std::string& title, const std::string& question,
                std::function<void(bool)> done);

}  // namespace lindvor::shell::gtk
