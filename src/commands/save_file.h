// save_file: writes a file that the page produced (base64 text) to a place
// the user picks in the save dialog. Answers true when the file was written,
// false when nothing was saved, or the error text.
#pragma once

#include <string>
#include <string_view>

#include "bridge/call.h"
#include "commands/dialog_presenter.h"
#include "shell/dialogs.h"

namespace vurn::commands {

// The suggested name always set; one filter labelled with the upper-cased
// extension and the extension as given, or "All Files" when it is empty.
// No owner window, title or start folder.
shell::FileDialogRequest save_file_dialog_request(std::string default_name,
                                                  std::string_view extension);

// Told that a page has begun to send the text for a call: a large one
// gets the dialog started meanwhile.
void foresee_save_file(std::size_t text_size, DialogPresenter& dialogs);

// The whole command, on a worker of the task runtime. The dialog's answer
// resumes it on a worker again; no thread waits for the user. `dialogs`
// outlives the program's tasks.
void run_save_file(bridge::Call& call, DialogPresenter& dialogs);

}  // namespace vurn::commands
