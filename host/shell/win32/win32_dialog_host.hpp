#pragma once
// Native dialogs for the dialog command set: the common item dialogs and task dialogs.

#include <windows.h>

#include <functional>
#include <utility>

#include "shell/core/dialog_host.hpp"

namespace lindvor::shell::win32 {

// Main thread only, in a COM single-threaded apartment. The dialogs belong to whatever
// window `owner` gives when they show (none before the window exists).
//
// Both dialogs are modal and run a loop of their own until closed. They are shown from
// the message loop just after the call has returned (run_later), not inside it: the call
// comes from a WebView2 event handler, which must return before another loop runs.
class Win32DialogHost final : public DialogHost {
 public:
  explicit Win32DialogHost(std::function<HWND()> owner) : m_owner(std::move(owner)) {}

  void show_file_dialog(FileDialogRequest request, FileDialogDone done) override;
  void show_message(MessageRequest request, MessageDone done) override;

 private:
  std::function<HWND()> m_owner;
};

}  // namespace lindvor::shell::win32
