// Open and save dialogs: in the program when modal to one of its windows,
// in the file dialog helper otherwise.
#include "shell/gtk/gtk_dialogs.h"
#include "shell/gtk/gtk_file_chooser.h"
#include "shell/gtk/gtk_file_dialog_process.h"
#include "shell/gtk/gtk_window.h"

namespace vurn::shell::gtk {

void GtkDialogs::show_file_dialog(FileDialogRequest request, FileCompletion done) {
  auto* window = dynamic_cast<GtkShellWindow*>(request.owner);
  if (window && window->gtk_window())
    return show_file_chooser(std::move(request), window->gtk_window(), std::move(done));
  show_file_dialog_process(file_dialog_helper_, request, std::move(done));
}

}  // namespace vurn::shell::gtk
