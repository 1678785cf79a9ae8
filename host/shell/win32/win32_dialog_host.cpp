/*
 * Both methods defer their dialog through run_later and pass its result to `done`.
 */
#include "shell/win32/win32_dialog_host.hpp"

#include <utility>

#include "shell/win32/deferred_calls.hpp"
#include "shell/win32/file_dialog.hpp"
#include "shell/win32/task_dialogs.hpp"

namespace lindvor::shell::win32 {

void Win32DialogHost::show_file_dialog(FileDialogRequest request, FileDialogDone done) {
  run_later([owner = m_owner, request = std::move(request), done = std::move(done)] {
    // The owner is asked for only when the dialog shows, so a window made since the call is used.
    done(choose_path(owner(), request));
  });
}

void Win32DialogHost::show_message(MessageRequest request, MessageDone done) {
  run_later([owner = m_owner, request = std::move(request), done = std::move(done)] {
    done(show_message_box(owner(), request));
  });
}

}  // namespace lindvor::shell::win32
