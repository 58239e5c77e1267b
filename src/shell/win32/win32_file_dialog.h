// The system's open and save dialogs (IFileOpenDialog, IFileSaveDialog).
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "shell/dialogs.h"
#include "support/result.h"

namespace vurn::shell::win32 {

// None when the user cancelled.
using ChosenLocations = std::optional<std::vector<FileLocation>>;

// Shows the dialog modal to `owner` (none: free-standing) and returns what
// the user chose; an error when it could not be shown. Runs a message loop
// of its own on the calling thread, which it puts in a single-threaded COM
// apartment unless it is in one.
Result<ChosenLocations> run_file_dialog(const FileDialogRequest& request, HWND owner);

}  // namespace vurn::shell::win32
