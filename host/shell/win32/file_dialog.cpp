#include "shell/win32/file_dialog.hpp"

#include <shobjidl.h>
#include <wrl/client.h>

#include <vector>

#include "shell/win32/file_dialog_setup.hpp"
#include "shell/win32/unique_handles.hpp"
#include "shell/win32/wide_text.hpp"

namespace lindvor::shell::win32 {
namespace {

using Microsoft::WRL::ComPtr;

void set_file_types(IFileDialog& dialog, const std::vector<FileFilter>& filters) {
  const auto types = file_types(filters);
  if (types.empty()) return;
  std::vector<COMDLG_FILTERSPEC> specs;
  for (const auto& type : types) specs.push_back({type.label.c_str(), type.patterns.c_str()});
  dialog.SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
}

void set_start_location(IFileDialog& dialog, const FileDialogRequest& request) {
  const auto location = start_location(request);
  if (!location.folder.empty()) {
    ComPtr<IShellItem> folder;
    // A folder that does not exist, or a relative one, leaves the choice to the system.
    if (SUCCEEDED(SHCreateItemFromParsingName(location.folder.c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
      dialog.SetFolder(folder.Get());
    }
  }
  if (!location.name.empty()) dialog.SetFileName(location.name.c_str());
}

}  // namespace

// A setting the dialog refuses leaves that choice to the system; only showing it and
// reading the pick decide the answer.
std::optional<std::string> choose_path(HWND owner, const FileDialogRequest& request) {
  const bool save = request.kind == FileDialogKind::save;
  ComPtr<IFileDialog> dialog;
  if (FAILED(CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&dialog)))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Only places with a file-system path: the answer is an ordinary local path.
  options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
  if (save) options |= FOS_OVERWRITEPROMPT;
  if (!save && request.directory) options |= FOS_PICKFOLDERS;
  dialog->SetOptions(options);
  if (request.title) dialog->SetTitle(utf16_from_utf8(*request.title).c_str());
  if (!(options & FOS_PICKFOLDERS)) set_file_types(*dialog.Get(), request.filters);
  if (save) {
    // A name typed as "vagtplan" is saved as "vagtplan.ics", as Windows programs do.
    const auto extension = default_extension(request.filters);
    if (!extension.empty()) dialog->SetDefaultExtension(extension.c_str());
  }
  set_start_location(*dialog.Get(), request);

  // Cancelling answers HRESULT_FROM_WIN32(ERROR_CANCELLED); either way there is no pick.
  if (FAILED(dialog->Show(owner))) return std::nullopt;
  ComPtr<IShellItem> item;
  if (FAILED(dialog->GetResult(&item))) return std::nullopt;
  wchar_t* raw_path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &raw_path))) return std::nullopt;
  const CoTaskMemText path(raw_path);
  return utf8_from_utf16(path.get());
}

}  // namespace lindvor::shell::win32
