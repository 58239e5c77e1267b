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
  ~GtkDialogs() override;

  void show_message(MessageRequest request, MessageCompletion done) override;
  void expect_file_dialog() override;
  void prepare_file_dialog(const FileDialogRequest& request) override;
  void show_file_dialog(FileDialogRequest request, FileCompletion done) override;

 private:
  // The helper started ahead, if any, with its wait ended.
  std::shared_ptr<HelperRun> take_started_helper();
  // Keeps `started` until a dialog takes it or it has waited too long.
  void keep_started_helper(std::shared_ptr<HelperRun> started);

  std::filesystem::path file_dialog_helper_;
  // A helper started ahead, until a dialog takes it or it has waited too
  // long, and the timer that ends its wait.
  std::shared_ptr<HelperRun> started_helper_;
  guint started_helper_expiry_ = 0;
};

}  // namespace vurn::shell::gtk
