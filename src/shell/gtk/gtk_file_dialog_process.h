// File dialogs without an owner window run in a process of their own, the
// file dialog helper (vurn-file-dialog): building and showing GTK's file
// chooser holds the thread it runs on for a tenth of a second and more, and
// the program's main thread must stay free for the page meanwhile. Dialogs
// modal to a window stay in the program.
#pragma once

#include <filesystem>

#include "shell/dialogs.h"

namespace vurn::shell::gtk {

// The helper beside the program's own executable.
std::filesystem::path file_dialog_helper_beside_program();

// Starts `helper` with the request and returns at once; its answer completes
// the request on the main thread. A helper that cannot be started, or ends
// without a valid answer, drops `done` uncalled and logs nothing: the caller
// answers as for a cancel. The helper ends when the program does.
void show_file_dialog_process(const std::filesystem::path& helper, const FileDialogRequest& request,
                              FileCompletion done);

}  // namespace vurn::shell::gtk
