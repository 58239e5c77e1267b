// File dialogs without an owner window run in a process of their own, the
// file dialog helper (vurn-file-dialog): building and showing GTK's file
// chooser holds the thread it runs on for a tenth of a second and more, and
// the program's main thread must stay free for the page meanwhile. Dialogs
// modal to a window stay in the program.
#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <memory>
#include <string>

#include "shell/dialogs.h"

namespace vurn::shell::gtk {

// The helper beside the program's own executable.
std::filesystem::path file_dialog_helper_beside_program();

// One run of the helper. Dropping it closes the helper's standard input,
// which ends a helper that is still running. A run that ends without an
// answer drops `done` uncalled: the dialog could not be shown, which the
// caller answers as a cancel; nothing is logged. Main thread.
struct HelperRun {
  ~HelperRun();
  GSubprocess* process = nullptr;
  std::string request;  // the encoded request the helper got; empty: none yet
  bool shown = false;   // the dialog has been asked for
  std::string unsent;   // for the helper's input, once it runs and takes more
  std::string sending;  // on its way to the helper's input
  std::string output;
  FileCompletion done;
};

// Starts `helper` with `request` ahead of the dialog: GTK's own start and the
// dialog's building, a fifth of a second, pass while the program finishes
// what comes before the dialog. Null when the request cannot be encoded.
std::shared_ptr<HelperRun> start_file_dialog_process(const std::filesystem::path& helper,
                                                     const FileDialogRequest& request);
// Starts `helper` before its request is known: GTK's own start passes
// meanwhile.
std::shared_ptr<HelperRun> start_file_dialog_process(const std::filesystem::path& helper);
// Whether `run`, not shown yet, is for `request`: one started without a
// request gets it now.
bool file_dialog_process_takes(const std::shared_ptr<HelperRun>& run,
                               const FileDialogRequest& request);

// Has the helper show `request`'s dialog, and returns at once; the answer
// completes the request on the main thread. `started` is used when it takes
// the request (file_dialog_process_takes); else `helper` is started now (and
// `started` ends). A helper that cannot be started, or ends without a valid
// answer, drops `done` uncalled and logs nothing: the caller answers as for
// a cancel. The helper ends when the program does.
void show_file_dialog_process(const std::filesystem::path& helper, const FileDialogRequest& request,
                              FileCompletion done, std::shared_ptr<HelperRun> started = nullptr);

}  // namespace vurn::shell::gtk
