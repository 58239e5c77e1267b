// Open and save dialogs: in the program when modal to one of its windows,
// in the file dialog helper otherwise.
#include "shell/gtk/gtk_dialogs.h"
#include "shell/gtk/gtk_file_chooser.h"
#include "shell/gtk/gtk_file_dialog_process.h"
#include "shell/gtk/gtk_window.h"

namespace vurn::shell::gtk {
namespace {

// Long enough for any text the page sends, and the program decodes, before
// its dialog.
constexpr guint started_helper_wait_seconds = 30;

}  // namespace

GtkDialogs::~GtkDialogs() {
  if (started_helper_expiry_) g_source_remove(started_helper_expiry_);
}

std::shared_ptr<HelperRun> GtkDialogs::take_started_helper() {
  if (started_helper_expiry_) g_source_remove(started_helper_expiry_);
  started_helper_expiry_ = 0;
  return std::move(started_helper_);
}

void GtkDialogs::expect_file_dialog() {
  if (started_helper_) return;  // one is waiting already
  keep_started_helper(start_file_dialog_process(file_dialog_helper_));
}

void GtkDialogs::prepare_file_dialog(const FileDialogRequest& request) {
  auto started = take_started_helper();
  if (!started || !file_dialog_process_takes(started, request))
    started = start_file_dialog_process(file_dialog_helper_, request);  // an earlier one ends
  keep_started_helper(std::move(started));
}

void GtkDialogs::keep_started_helper(std::shared_ptr<HelperRun> started) {
  started_helper_ = std::move(started);
  if (!started_helper_) return;
  started_helper_expiry_ = g_timeout_add_seconds(
      started_helper_wait_seconds,
      [](gpointer data) -> gboolean {
        auto& dialogs = *static_cast<GtkDialogs*>(data);
        dialogs.started_helper_.reset();  // ends it
        dialogs.started_helper_expiry_ = 0;
        return G_SOURCE_REMOVE;
      },
      this);
}

void GtkDialogs::show_file_dialog(FileDialogRequest request, FileCompletion done) {
  auto* window = dynamic_cast<GtkShellWindow*>(request.owner);
  if (window && window->gtk_window())
    return show_file_chooser(std::move(request), window->gtk_window(), std::move(done));
  show_file_dialog_process(file_dialog_helper_, request, std::move(done), take_started_helper());
}

}  // namespace vurn::shell::gtk
