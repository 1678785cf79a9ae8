// Shows one of the adapter's dialogs, or takes the single-instance claim, as the product
// does, and reports on standard output, one JSON object a line, so that a test can drive
// the dialog with xdotool as a user would and read back what it shows.
//
//   dialog_driver message|open|save|yes_no REQUEST_JSON
//   dialog_driver instance APP_ID WINDOW_CLASS minimised|normal
//
// Printed: {"event": "returned"} once the call has returned, {"event": "done", "answer": ...}
// when the dialog answers (the process then ends). Lines read from standard input:
//   "inspect"   the process's open windows (dialogs) and their controls;
//   "instance"  whether the instance window is minimised and in front.

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "icon_pixels.hpp"
#include "shell/win32/single_instance.hpp"
#include "shell/win32/task_dialogs.hpp"
#include "shell/win32/wide_text.hpp"
#include "shell/win32/win32_dialog_host.hpp"

namespace {

using lindvor::shell::FileDialogKind;
using lindvor::shell::FileDialogRequest;
using lindvor::shell::FileFilter;
using lindvor::shell::MessageKind;
using lindvor::shell::MessageRequest;
using lindvor::shell::win32::utf16_from_utf8;
using lindvor::shell::win32::utf8_from_utf16;
using nlohmann::json;

// report is called from both the UI thread and the question thread, and this lock keeps each JSON
// line whole.
std::mutex output_lock;

void report(const json& line) {
  const std::lock_guard lock(output_lock);
  // Each line is flushed at once, so a test reading the pipe sees it now rather than when the
  // buffer fills.
  std::fputs((line.dump() + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string text_of(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One more character than the length, for the terminator that GetWindowTextW writes.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  // Trimmed to the count actually copied, which can be shorter than the length that was asked for.
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return utf8_from_utf16(text);
}

std::string class_of(HWND window) {
  wchar_t name[256];
  // The count GetClassNameW returns sizes the string, so the unused part of the buffer is never
  // read.
  return utf8_from_utf16(std::wstring(name, static_cast<std::size_t>(GetClassNameW(window, name, 256))));
}

// Which of the system's icons an icon control shows, told by drawing both alike.
std::string icon_name(HWND control) {
  // The control belongs to this process, so its icon handle can be drawn here and compared with
  // the system's icons, both on white.
  const auto shown = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
  if (!shown) return "none";
  RECT rect{};
  GetClientRect(control, &rect);
  // A control with an empty client rectangle is treated as 32 x 32.
  const int width = rect.right > 0 ? rect.right : 32;
  const int height = rect.bottom > 0 ? rect.bottom : 32;
  constexpr COLORREF white = RGB(255, 255, 255);
  return lindvor::test::system_icon_shown(lindvor::test::drawn_icon(shown, width, height, white), width, height,
                                          white);
}

json combo_items(HWND combo) {
  json items = json::array();
  const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // Each item's buffer gets its reported length plus one for the terminator, then is cut to the
    // length CB_GETLBTEXT returns.
    std::wstring item(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    item.resize(static_cast<std::size_t>(
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
    items.push_back(utf8_from_utf16(item));
  }
  return items;
}

// Each entry's text and where it shows on the screen.
json list_items(HWND list) {
  json items = json::array();
  const auto count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t text[512];
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 512;
    const auto length = SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    RECT rect{};
    // LVM_GETITEMRECT reads from rect.left which part of the item to measure; LVIR_LABEL asks for
    // the label alone.
    rect.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rect));
    // Both corners go from list coordinates to screen coordinates, matching the GetWindowRect
    // rectangles of the other controls.
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    items.push_back({{"text", utf8_from_utf16(std::wstring(text, static_cast<std::size_t>(length)))},
                     {"rect", {rect.left, rect.top, rect.right, rect.bottom}}});
  }
  return items;
}

// EnumChildWindows calls this for every descendant of a dialog, not only its direct children.
// Returning TRUE keeps the enumeration going.
BOOL CALLBACK add_control(HWND control, LPARAM out) {
  RECT rect{};
  GetWindowRect(control, &rect);
  const std::string class_name = class_of(control);
  json entry = {{"class", class_name},
                {"text", text_of(control)},
                {"visible", IsWindowVisible(control) != FALSE},
                {"rect", {rect.left, rect.top, rect.right, rect.bottom}}};
  const auto style = GetWindowLongW(control, GWL_STYLE);
  // Only Static controls whose style type is SS_ICON are checked for an icon.
  if (class_name == "Static" && (style & SS_TYPEMASK) == SS_ICON) entry["icon"] = icon_name(control);
  if (class_name == "ComboBox") entry["items"] = combo_items(control);
  if (class_name == "SysListView32") entry["items"] = list_items(control);
  reinterpret_cast<json*>(out)->push_back(std::move(entry));
  return TRUE;
}

// owner is the driver's own window, which is left out of the list so that only dialogs remain.
struct Windows {
  HWND owner;
  json list = json::array();
};

BOOL CALLBACK add_window(HWND window, LPARAM out) {
  auto& windows = *reinterpret_cast<Windows*>(out);
  // The owner and hidden windows are skipped; any other visible top-level window of the UI thread
  // is reported.
  if (window == windows.owner || !IsWindowVisible(window)) return TRUE;
  json controls = json::array();
  EnumChildWindows(window, &add_control, reinterpret_cast<LPARAM>(&controls));
  windows.list.push_back({{"title", text_of(window)},
                          {"enabled", IsWindowEnabled(window) != FALSE},
                          {"controls", std::move(controls)}});
  return TRUE;
}

// Answers the test's questions from a thread of its own while the main thread sits in a
// dialog's loop; messages sent to the dialog's windows are answered from that loop.
void answer_questions(DWORD ui_thread, HWND owner, HWND instance_window) {
  std::string line;
  // The loop ends when standard input closes. The thread is detached, so the process ends through
  // the main thread's loop whatever this thread is doing.
  while (std::getline(std::cin, line)) {
    if (line == "inspect") {
      Windows windows{owner};
      EnumThreadWindows(ui_thread, &add_window, reinterpret_cast<LPARAM>(&windows));
      // owner_enabled shows whether an open modal dialog has disabled the owner.
      report({{"owner_enabled", IsWindowEnabled(owner) != FALSE}, {"windows", std::move(windows.list)}});
    } else if (line == "instance") {
      report({{"iconic", IsIconic(instance_window) != FALSE},
              {"foreground", GetForegroundWindow() == instance_window}});
    }
  }
}

HWND create_window(const wchar_t* window_class, const wchar_t* title) {
  WNDCLASSEXW description{};
  description.cbSize = sizeof description;
  // The unary plus turns the captureless lambda into a plain function pointer, which is what
  // lpfnWndProc holds. Destroying the window posts WM_QUIT, which ends run_loop.
  description.lpfnWndProc = +[](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wparam, lparam);
  };
  description.hInstance = GetModuleHandleW(nullptr);
  description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  description.lpszClassName = window_class;
  RegisterClassExW(&description);
  HWND window = CreateWindowExW(0, window_class, title, WS_OVERLAPPEDWINDOW, 40, 40, 480, 320, nullptr, nullptr,
                                description.hInstance, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  return window;
}

// title and default_path are set only when present, a missing filters key gives no filters, and
// directory defaults to false.
FileDialogRequest file_request(FileDialogKind kind, const json& request) {
  FileDialogRequest out;
  out.kind = kind;
  if (request.contains("title")) out.title = request["title"].get<std::string>();
  for (const auto& filter : request.value("filters", json::array())) {
    out.filters.push_back(FileFilter{filter["name"], filter["extensions"]});
  }
  if (request.contains("default_path")) out.default_path = request["default_path"].get<std::string>();
  out.directory = request.value("directory", false);
  return out;
}

// Any name other than "warning" or "error" gives info.
MessageKind message_kind(const std::string& name) {
  if (name == "warning") return MessageKind::warning;
  if (name == "error") return MessageKind::error;
  return MessageKind::info;
}

int run_loop() {
  MSG message;
  // GetMessageW returns 0 for WM_QUIT and -1 on error, and testing > 0 stops the loop on both.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

// If the claim fails, only "second" is printed and no window is made. Otherwise a window of the
// given class is shown, and it can be minimised.
int run_instance(const std::string& app_id, const std::wstring& window_class, bool minimised) {
  if (!lindvor::shell::win32::claim_single_instance(app_id, window_class)) {
    report({{"event", "second"}});
    return 0;
  }
  HWND window = create_window(window_class.c_str(), L"Lindvor instance");
  if (minimised) ShowWindow(window, SW_MINIMIZE);
  // The question thread starts before "first" is printed, so a test may ask "instance" as soon as
  // it reads that line.
  std::thread(answer_questions, GetCurrentThreadId(), nullptr, window).detach();
  report({{"event", "first"}});
  return run_loop();
}

int run_dialog(const std::string& kind, const json& request) {
  HWND owner = create_window(L"LindvorDriverOwner", L"Lindvor owner");
  lindvor::shell::win32::Win32DialogHost host([owner] { return owner; });
  // Posting the quit makes run_loop return, so the process ends after the answer is printed.
  const auto finish = [](json answer) {
    report({{"event", "done"}, {"answer", std::move(answer)}});
    PostQuitMessage(0);
  };
  if (kind == "message") {
    host.show_message(MessageRequest{request["text"], request["title"], message_kind(request["kind"]),
                                     request["buttons"]},
                      [finish](std::string label) { finish(label); });
  } else if (kind == "open" || kind == "save") {
    host.show_file_dialog(file_request(kind == "open" ? FileDialogKind::open : FileDialogKind::save, request),
                          [finish](std::optional<std::string> path) { finish(path ? json(*path) : json(nullptr)); });
  } else if (kind == "yes_no") {
    lindvor::shell::win32::ask_yes_no(owner, request["title"], request["question"],
                                      [finish](bool yes) { finish(yes); });
  } else {
    // An unknown kind exits with 2 before anything is printed on standard output.
    std::fputs("dialog_driver: unknown dialog\n", stderr);
    return 2;
  }
  // Printed once the show call has returned, whether or not the answer has come by then.
  report({{"event", "returned"}});
  // Questions are answered only from here on. The current thread is the UI thread, so
  // EnumThreadWindows finds the dialogs it owns.
  std::thread(answer_questions, GetCurrentThreadId(), owner, nullptr).detach();
  return run_loop();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(utf8_from_utf16(argv[i]));
  // Instance mode needs exactly four arguments and never initialises COM.
  if (args.size() == 4 && args[0] == "instance") {
    return run_instance(args[1], utf16_from_utf8(args[2]), args[3] == "minimised");
  }
  if (args.size() != 2) {
    std::fputs("usage: dialog_driver message|open|save|yes_no REQUEST_JSON\n"
               "       dialog_driver instance APP_ID WINDOW_CLASS minimised|normal\n",
               stderr);
    return 2;
  }
  // COM is set up as a single-threaded apartment on the UI thread before any dialog is shown. If
  // that fails, the process exits with 3.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
  // Malformed request JSON makes json::parse throw out of wmain.
  const int status = run_dialog(args[0], json::parse(args[1]));
  CoUninitialize();
  return status;
}
