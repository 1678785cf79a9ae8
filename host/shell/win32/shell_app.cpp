#include "shell/core/shell_app.hpp"

#include <string>
#include <variant>

#include "shell/core/fatal_error.hpp"
#include "shell/win32/com_apartment.hpp"
#include "shell/win32/missing_runtime_dialog.hpp"
#include "shell/win32/webview2_runtime.hpp"

namespace lindvor::shell {

// The window, its web view and the bridge are not built yet: a start that finds a
// runtime ends where the window would be created.
int build_and_run(AppBuilder /*builder*/, AppContext /*context*/) {
  const win32::ComApartment apartment;
  const auto runtime = win32::installed_runtime_version();
  if (const auto* error = std::get_if<HRESULT>(&runtime)) {
    win32::show_missing_runtime_dialog();
    throw FatalError("Failed to setup app: " + win32::missing_runtime_description(*error));
  }
  throw FatalError("Failed to setup app: this build has no window for the WebView2 runtime yet");
}

}  // namespace lindvor::shell
