/*
 * Shows the system's file dialog and returns what was chosen. run_file_dialog enters a COM
 * apartment, creates the open or save dialog, configures it from the request, blocks in Show and
 * then reads the results as paths or, failing that, shell addresses. Failing COM calls mostly end
 * the run with an error text, while a starting folder or name that cannot be set is passed over.
 */
#include "shell/win32/win32_file_dialog.h"

#include <shobjidl.h>
#include <wrl/client.h>

#include <string>

#include "shell/win32/win32_com.h"
#include "shell/win32/win32_error.h"
#include "shell/win32/win32_file_types.h"
#include "shell/win32/win32_text.h"

namespace vurn::shell::win32 {
namespace {

namespace fs = std::filesystem;
using Microsoft::WRL::ComPtr;

constexpr std::string_view needs_single_threaded_apartment =
    "the file dialog needs a single-threaded COM apartment";

bool picks_several(FileDialogKind kind) {
  return kind == FileDialogKind::open_files || kind == FileDialogKind::open_folders;
}

Result<ComPtr<IFileDialog>> create_dialog(FileDialogKind kind) {
  ComPtr<IFileDialog> dialog;
  // Both classes are driven through the common IFileDialog; the part only open dialogs have is
  // queried when the results are read.
  REFCLSID type = kind == FileDialogKind::save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog;
  HRESULT result =
      CoCreateInstance(type, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.GetAddressOf()));
  if (FAILED(result)) return fail(hresult_text(result));
  return dialog;
}

// Open dialogs take what the request asks for and return file-system items
// only; a save dialog keeps the system's defaults, bar the overwrite check
// when the request turns it off.
HRESULT set_options(IFileDialog& dialog, const FileDialogRequest& request) {
  // Starts from the dialog's current options so that the system's defaults survive; SetOptions
  // replaces the whole set.
  FILEOPENDIALOGOPTIONS options = 0;
  if (HRESULT result = dialog.GetOptions(&options); FAILED(result)) return result;
  if (request.kind == FileDialogKind::save) {
    if (!request.confirm_overwrite) options &= ~FILEOPENDIALOGOPTIONS(FOS_OVERWRITEPROMPT);
  } else {
    options |= FOS_FORCEFILESYSTEM;
    if (picks_folders(request.kind)) options |= FOS_PICKFOLDERS;
    if (picks_several(request.kind)) options |= FOS_ALLOWMULTISELECT;
  }
  return dialog.SetOptions(options);
}

HRESULT set_file_types(IFileDialog& dialog, const FileDialogRequest& request) {
  auto entries = file_type_entries(request);
  if (entries.empty()) return S_OK;
  // All texts are stored before any pointer into them is taken, since a growing vector moves its
  // strings and would leave earlier pointers dangling. Two entries give four texts, paired as 0
  // with 1 and 2 with 3.
  std::vector<std::wstring> texts;
  for (const auto& entry : entries) {
    texts.push_back(widen(entry.label));
    texts.push_back(widen(entry.pattern));
  }
  std::vector<COMDLG_FILTERSPEC> types;
  for (std::size_t i = 0; i < texts.size(); i += 2)
    types.push_back({texts[i].c_str(), texts[i + 1].c_str()});
  if (HRESULT result = dialog.SetFileTypes(static_cast<UINT>(types.size()), types.data());
      FAILED(result))
    return result;
  // The index counts from one, so this selects the first entry.
  return dialog.SetFileTypeIndex(1);
}

// A folder that cannot be opened leaves the choice to the system.
void set_folder(IFileDialog& dialog, const fs::path& folder) {
  ComPtr<IShellItem> item;
  if (SUCCEEDED(
          SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(item.GetAddressOf()))))
    dialog.SetFolder(item.Get());
}

// A folder opens the dialog there; a file opens its folder with its name in
// the name box. The suggested name of a save request comes last and wins.
void set_start(IFileDialog& dialog, const FileDialogRequest& request) {
  if (request.default_path) {
    const fs::path& path = *request.default_path;
    std::error_code ec;
    // A path that does not exist is not a directory either and is treated as a file: for
    // C:\docs\new.txt the dialog opens in C:\docs, if that exists, with new.txt in the name box.
    // The error_code overload keeps an unreadable path from throwing.
    if (fs::is_directory(path, ec)) {
      set_folder(dialog, path);
    } else {
      if (path.has_parent_path() && fs::is_directory(path.parent_path(), ec))
        set_folder(dialog, path.parent_path());
      if (path.has_filename()) dialog.SetFileName(path.filename().c_str());
    }
  }
  if (request.kind == FileDialogKind::save && request.suggested_name)
    dialog.SetFileName(widen(*request.suggested_name).c_str());
}

HRESULT configure(IFileDialog& dialog, const FileDialogRequest& request) {
  if (HRESULT result = set_options(dialog, request); FAILED(result)) return result;
  if (HRESULT result = set_file_types(dialog, request); FAILED(result)) return result;
  // Without an extension or a title in play, the dialog keeps its own defaults.
  if (auto extension = default_extension(request)) {
    if (HRESULT result = dialog.SetDefaultExtension(widen(*extension).c_str()); FAILED(result))
      return result;
  }
  if (request.title) {
    if (HRESULT result = dialog.SetTitle(widen(*request.title).c_str()); FAILED(result))
      return result;
  }
  set_start(dialog, request);
  return S_OK;
}

// A file-system path when the item has one, else the address the shell
// gives it.
FileLocation location_of(IShellItem& item) {
  FileLocation location;
  wchar_t* name = nullptr;
  if (SUCCEEDED(item.GetDisplayName(SIGDN_FILESYSPATH, &name))) {
    location.path = fs::path(name);
  } else if (SUCCEEDED(item.GetDisplayName(SIGDN_URL, &name)) ||
             SUCCEEDED(item.GetDisplayName(SIGDN_DESKTOPABSOLUTEPARSING, &name))) {
    location.url = narrow(std::wstring_view(name));
  }
  // The shell allocates the name and the caller frees it, which is due only after the text has
  // been copied. Null is accepted, so the case where no form of the name was available needs no
  // branch.
  CoTaskMemFree(name);
  return location;
}

Result<std::vector<FileLocation>> chosen_locations(IFileDialog& dialog, FileDialogKind kind) {
  std::vector<FileLocation> locations;
  if (kind == FileDialogKind::save) {
    ComPtr<IShellItem> item;
    if (HRESULT result = dialog.GetResult(item.GetAddressOf()); FAILED(result))
      return fail(hresult_text(result));
    locations.push_back(location_of(*item.Get()));
    return locations;
  }
  ComPtr<IFileOpenDialog> open;
  ComPtr<IShellItemArray> items;
  // GetResults, which handles several choices, exists only on the open dialog's interface. Each
  // step runs only if the one before succeeded, so a single check covers all three.
  HRESULT result = dialog.QueryInterface(IID_PPV_ARGS(open.GetAddressOf()));
  if (SUCCEEDED(result)) result = open->GetResults(items.GetAddressOf());
  DWORD count = 0;
  if (SUCCEEDED(result)) result = items->GetCount(&count);
  if (FAILED(result)) return fail(hresult_text(result));
  for (DWORD i = 0; i < count; ++i) {
    ComPtr<IShellItem> item;
    // An item that cannot be fetched is skipped, so the list can be shorter than `count`.
    if (SUCCEEDED(items->GetItemAt(i, item.GetAddressOf())))
      locations.push_back(location_of(*item.Get()));
  }
  return locations;
}

}  // namespace

Result<ChosenLocations> run_file_dialog(const FileDialogRequest& request, HWND owner) {
  // Declared first so that it is destroyed last: the dialog's interface pointers must be released
  // before COM is shut down on this thread.
  ComApartment com;
  if (!com.single_threaded()) return fail(std::string(needs_single_threaded_apartment));
  auto dialog = create_dialog(request.kind);
  if (!dialog) return fail(dialog.error());
  if (HRESULT result = configure(*dialog->Get(), request); FAILED(result))
    return fail(hresult_text(result));
  HRESULT shown = (*dialog)->Show(owner);
  // Closing the dialog without a choice is not an error: the caller gets an empty ChosenLocations.
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return ChosenLocations();
  if (FAILED(shown)) return fail(hresult_text(shown));
  auto chosen = chosen_locations(*dialog->Get(), request.kind);
  if (!chosen) return fail(chosen.error());
  return ChosenLocations(std::move(*chosen));
}

}  // namespace vurn::shell::win32
