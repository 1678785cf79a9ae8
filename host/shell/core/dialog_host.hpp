#pragma once
// The native dialogs the dialog command set needs from the platform: an open or
// save dialog and a message box. The GTK adapter implements it; tests use a fake.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lindvor::shell {

enum class FileDialogKind { open, save };

struct FileFilter {
  std::string name;                     // the label shown in the dialog
  std::vector<std::string> extensions;  // without the dot: "ics", "txt"
};

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::open;
  std::optional<std::string> title;  // nothing: the system's own title
  std::vector<FileFilter> filters;
  // Save: a bare file name is proposed as the name, a path also picks the folder.
  std::optional<std::string> default_path;
  // The dialog always returns one pick; with `multiple` the set answers it as a list.
  bool multiple = false;
  bool directory = false;  // open only: pick a folder instead of a file
  bool can_create_directories = false;
};

enum class MessageKind { info, warning, error };

struct MessageRequest {
  std::string text;
  std::string title;
  MessageKind kind = MessageKind::info;
  std::vector<std::string> buttons = {"Ok"};  // labels, left to right; never empty
};

// Chosen path as a local file-system path; nothing when the user cancelled.
using FileDialogDone = std::function<void(std::optional<std::string> path)>;
// Label of the button that closed the box; closing it any other way (Escape,
// the window's close button) counts as the last button.
using MessageDone = std::function<void(std::string label)>;

// Main thread only: both methods are called on the main thread, return at once,
// and call `done` exactly once, later, on the main thread. The dialogs belong to
// the main window; the message box does not block the page.
class DialogHost {
 public:
  virtual ~DialogHost() = default;
  virtual void show_file_dialog(FileDialogRequest request, FileDialogDone done) = 0;
  virtual void show_message(MessageRequest request, MessageDone done) = 0;
};

}  // namespace lindvor::shell
