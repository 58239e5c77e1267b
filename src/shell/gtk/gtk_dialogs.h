// Native GTK dialogs.
#pragma once

#include <filesystem>

#include "shell/dialogs.h"
#include "shell/gtk/gtk_file_dialog_process.h"

namespace vurn::shell::gtk {

class GtkDialogs final : public Dialogs {
 public:
  // `file_dialog_helper` shows the file dialogs that have no owner window.
  explicit GtkDialogs(
      std::filesystem::path file_dialog_helper = file_dialog_helper_beside_program())
      : file_dialog_helper_(std::move(file_dialog_helper)) {}

  void show_message(MessageRequest request, MessageCompletion done) override;
  void show_file_dialog(FileDialogRequest request, FileCompletion done) override;

 private:
  std::filesystem::path file_dialog_helper_;
};

}  // namespace vurn::shell::gtk
