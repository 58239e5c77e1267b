#include "shell/gtk/gtk_dialogs.h"

namespace vurn::shell::gtk {

// Placeholders: the completions are dropped, as for a dialog that cannot be
// shown.
void GtkDialogs::show_message(MessageRequest, MessageCompletion) {}
void GtkDialogs::show_file_dialog(FileDialogRequest, FileCompletion) {}

}  // namespace vurn::shell::gtk
