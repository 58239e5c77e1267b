#include "shell/gtk/gtk_dialogs.h"

namespace vurn::shell::gtk {

// Placeholder: the completion is dropped, as for a dialog that cannot be
// shown. show_file_dialog is in gtk_file_dialog.cpp.
void GtkDialogs::show_message(MessageRequest, MessageCompletion) {}

}  // namespace vurn::shell::gtk
