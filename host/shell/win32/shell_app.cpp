#include "shell/win32/shell_app.hpp"

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "shell/core/fatal_error.hpp"
#include "shell/core/fs_scope.hpp"
#include "shell/core/launch_key.hpp"
#include "shell/core/page_handler.hpp"
#include "shell/core/router.hpp"
#include "shell/core/shell_app.hpp"
#include "shell/win32/com_apartment.hpp"
#include "shell/win32/deferred_calls.hpp"
#include "shell/win32/dpi.hpp"
#include "shell/win32/hresult_text.hpp"
#include "shell/win32/main_window.hpp"
#include "shell/win32/missing_runtime_dialog.hpp"
#include "shell/win32/navigation_lock.hpp"
#include "shell/win32/page_requests.hpp"
#include "shell/win32/page_view.hpp"
#include "shell/win32/single_instance.hpp"
#include "shell/win32/task_dialogs.hpp"
#include "shell/win32/user_data_folder.hpp"
#include "shell/win32/webview2_runtime.hpp"
#include "shell/win32/win32_dialog_host.hpp"

namespace lindvor::shell {
namespace {

// Everything the running application holds; main thread only.
struct Shell {
  AppContext context;
  Router router;
  win32::Win32DialogHost dialogs;
  FsScope fs_scope;
  win32::PageRequests requests;
  std::unique_ptr<win32::MainWindow> window;
  win32::WebView web_view;
  std::optional<std::string> setup_failure;

  Shell(AppBuilder& builder, AppContext ctx)
      : context(std::move(ctx)),
        router(context.access, builder.take_sets(), builder.take_own_command_handler()),
        dialogs([this] { return window ? window->handle() : nullptr; }),
        fs_scope(context.access),
        requests(*context.page_files, router, random_launch_key(), win32::main_queue()) {}

  // Ends the message loop; build_and_run then reports the failure. Once the user has
  // closed the window, the start has ended as asked: what fails after that, the web
  // view's creation for the closed window among it, is no failure of the start.
  void fail(std::string description) {
    if (!window->handle()) return;
    if (!setup_failure) setup_failure = std::move(description);
    DestroyWindow(window->handle());
  }
  void fail(HRESULT result) { fail(win32::hresult_text(result)); }
};

// The window at once; its web view once the runtime has made it.
void create_window(Shell& shell, const win32::WebView2Runtime& runtime) {
  const WindowSettings& settings = main_window_settings(shell.context.settings);
  shell.window = std::make_unique<win32::MainWindow>(settings, shell.context.window_icon);
  runtime.create_web_view(
      shell.window->handle(), win32::user_data_folder(shell.context.settings.app_id),
      [&shell, start = start_url(settings.url)](HRESULT result, win32::WebView made) {
        if (!shell.window->handle()) {
          // Made for a window the user closed meanwhile.
          if (made.controller) made.controller->Close();
          return;
        }
        if (FAILED(result)) return shell.fail(result);
        try {
          shell.web_view = std::move(made);
          // Shown first, so that it closes with the window should the page fail.
          shell.window->show_web_view(shell.web_view.controller);
          win32::refuse_dropped_links_and_files(shell.web_view.controller.Get());
          win32::open_page(shell.web_view.view.Get(), shell.web_view.environment.Get(),
                           win32::PageSetup{shell.requests, shell.router.start_scripts(),
                                            [&shell](const std::string& question, std::function<void(bool)> done) {
                                              win32::ask_yes_no(shell.window->handle(), shell.context.package.name,
                                                                question, std::move(done));
                                            },
                                            start},
                           [&shell](HRESULT failed) { shell.fail(failed); });
        } catch (const std::exception& e) {
          shell.fail(e.what());
        }
      });
}

// Until the window is destroyed; its exit code.
int run_message_loop() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

namespace win32 {

int build_and_run(AppBuilder builder, AppContext context, const WebView2Runtime& runtime) {
  // Before any window or device context of the process, or the system draws them
  // scaled as bitmaps, blurred: the apartment's window, the UI queue's, the icon's
  // and the missing-runtime dialog among them.
  become_dpi_aware();
  const ComApartment apartment;
  std::unique_ptr<Shell> shell;
  try {
    shell = std::make_unique<Shell>(builder, std::move(context));
    shell->router.initialise_sets(
        ShellServices{shell->dialogs, shell->fs_scope, shell->context.access, shell->context.package});
  } catch (const std::exception& e) {
    throw FatalError(std::string("error while running application: ") + e.what());
  }

  // A later start brings the running window to the front and ends.
  if (!claim_single_instance(shell->context.settings.app_id, MainWindow::class_name)) return 0;

  if (const auto error = runtime.missing()) {
    show_missing_runtime_dialog();
    throw FatalError("Failed to setup app: " + missing_runtime_description(*error));
  }
  try {
    create_window(*shell, runtime);
  } catch (const std::exception& e) {
    throw FatalError(std::string("Failed to setup app: ") + e.what());
  }
  const int status = run_message_loop();

  if (shell->setup_failure) throw FatalError("Failed to setup app: " + *shell->setup_failure);
  // Kept until the process ends: command tasks still under way may hold the
  // router's sets, and nobody waits for them.
  static_cast<void>(shell.release());
  return status;
}

}  // namespace win32

int build_and_run(AppBuilder builder, AppContext context) {
  return win32::build_and_run(std::move(builder), std::move(context),
                              win32::WebView2Runtime{&win32::missing_runtime, &win32::create_web_view});
}

}  // namespace lindvor::shell
