// Open and save dialogs: GTK's file chooser, shown without a nested main
// loop; its response completes the request. The program shows it for
// dialogs modal to one of its windows, the file dialog helper for the rest.
#pragma once

#include <gtk/gtk.h>

#include "shell/dialogs.h"

namespace vurn::shell::gtk {

// Modal to `owner` when there is one (and destroyed with it). `done` is
// called once on the main thread, or dropped with a dialog destroyed first.
void show_file_chooser(FileDialogRequest request, GtkWindow* owner, FileCompletion done);
// The same dialog, built but not shown yet: gtk_window_present shows it.
GtkWidget* build_file_chooser(FileDialogRequest request, GtkWindow* owner, FileCompletion done);

// build_file_chooser in two steps, for a dialog built before its request is
// known: a chooser for `kind` with nothing of a request's yet, then the
// request, which takes it only when it is for that kind and the chooser has
// had none (else false, and nothing changes).
GtkWidget* new_file_chooser(FileDialogKind kind, GtkWindow* owner);
bool set_up_file_chooser(GtkWidget* dialog, FileDialogRequest request, FileCompletion done);

}  // namespace vurn::shell::gtk
