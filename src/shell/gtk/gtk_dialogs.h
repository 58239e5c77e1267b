// Native GTK dialogs.
#pragma once

#include "shell/dialogs.h"

namespace vurn::shell::gtk {

class GtkDialogs final : public Dialogs {
 public:
  void show_message(MessageRequest request, MessageCompletion done) override;
  void show_file_dialog(FileDialogRequest request, FileCompletion done) override;
};

}  // namespace vurn::shell::gtk
