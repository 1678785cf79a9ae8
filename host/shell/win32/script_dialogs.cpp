/*
 * Registers a ScriptDialogOpening handler that turns each confirm dialog into a call to the host's
 * `ask`. It holds a deferral so the script waits for the answer, and leaves other dialog kinds to
 * the view.
 */
#include "shell/win32/script_dialogs.hpp"

#include <utility>

#include "shell/win32/com.hpp"

namespace lindvor::shell::win32 {

HRESULT confirm_with(ICoreWebView2* view, AskYesNo ask) {
  EventRegistrationToken token{};
  return view->add_ScriptDialogOpening(
      callback<ICoreWebView2ScriptDialogOpeningEventHandler>(
          [ask = std::move(ask)](ICoreWebView2*, ICoreWebView2ScriptDialogOpeningEventArgs* args) -> HRESULT {
            COREWEBVIEW2_SCRIPT_DIALOG_KIND kind{};
            // Other kinds, or a kind that cannot be read, return without taking a deferral.
            if (FAILED(args->get_Kind(&kind)) || kind != COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM) return S_OK;
            ComPtr<ICoreWebView2Deferral> deferral;
            if (const HRESULT result = args->GetDeferral(deferral.GetAddressOf()); FAILED(result)) return result;
            const std::string question = text_from([&](LPWSTR* message) { return args->get_Message(message); });
            // The args and the deferral are held in reference-counted pointers until `done` runs.
            // Without Accept, the confirm answers false.
            ask(question, [args = ComPtr<ICoreWebView2ScriptDialogOpeningEventArgs>(args), deferral](bool yes) {
              if (yes) args->Accept();
              deferral->Complete();
            });
            return S_OK;
          })
          .Get(),
      &token);
}

}  // namespace lindvor::shell::win32
