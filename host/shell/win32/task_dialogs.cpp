/*
 * Fills a TASKDIALOGCONFIG and runs it through TaskDialogIndirect. The message box runs at once
 * with one custom button per label. The yes/no question runs later through run_later with the
 * common Yes and No buttons. The wide strings stay alive for as long as the config points into
 * them.
 */
#include "shell/win32/task_dialogs.hpp"

#include <commctrl.h>

#include <utility>
#include <vector>

#include "shell/win32/deferred_calls.hpp"
#include "shell/win32/message_buttons.hpp"
#include "shell/win32/wide_text.hpp"

namespace lindvor::shell::win32 {
namespace {

// Info, and any value outside the three kinds, gets the information icon.
const wchar_t* main_icon(MessageKind kind) {
  switch (kind) {
    case MessageKind::warning:
      return TD_WARNING_ICON;
    case MessageKind::error:
      return TD_ERROR_ICON;
    case MessageKind::info:
      break;
  }
  return TD_INFORMATION_ICON;
}

// The id of the button that closed the dialog; 0 when it could not be shown.
int run_task_dialog(const TASKDIALOGCONFIG& config) {
  int pressed = 0;
  // When the call fails, nothing is shown and 0 stands for no button pressed.
  if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return 0;
  return pressed;
}

}  // namespace

std::string show_message_box(HWND owner, const MessageRequest& request) {
  const std::wstring title = utf16_from_utf8(request.title);
  const std::wstring text = utf16_from_utf8(request.text);
  // All labels are converted before any pointer is taken. Taking c_str() while `labels` still
  // grows could let a reallocation move the strings under `buttons`.
  std::vector<std::wstring> labels;
  std::vector<TASKDIALOG_BUTTON> buttons;
  for (const auto& label : request.buttons) labels.push_back(utf16_from_utf8(label));
  for (std::size_t i = 0; i < labels.size(); ++i) buttons.push_back({message_button_id(i), labels[i].c_str()});

  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  // Escape and the close button close it too, answering the last button.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = main_icon(request.kind);
  config.pszContent = text.c_str();
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  return label_of_button(request.buttons, run_task_dialog(config));
}

void ask_yes_no(HWND owner, const std::string& title, const std::string& question, std::function<void(bool)> done) {
  // The lambda owns converted copies of the strings, because the dialog runs after this call
  // returns.
  run_later([owner, title = utf16_from_utf8(title), question = utf16_from_utf8(question), done = std::move(done)] {
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_HICON_MAIN;
    config.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
    config.pszWindowTitle = title.c_str();
    // Task dialogs name no question icon of their own; the system's is shared, never freed.
    config.hMainIcon = LoadIconW(nullptr, IDI_QUESTION);
    config.pszContent = question.c_str();
    // Anything but IDYES counts as no, including a cancel or a dialog that failed to show.
    done(run_task_dialog(config) == IDYES);
  });
}

}  // namespace lindvor::shell::win32
