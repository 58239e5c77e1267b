// The dialog facility: message boxes and file dialogs for pages, the
// save_file command and the updater, and the page's alert and confirm
// replacements.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "app/facility.h"
#include "shell/dialogs.h"

namespace vurn::commands {

inline constexpr std::string_view dialog_facility_name = "dialog";

class DialogFacility final : public app::Facility {
 public:
  std::string_view name() const override { return dialog_facility_name; }
  std::vector<std::string> page_scripts() const override;
  bool handle(bridge::Call& call) override;

  // Any thread; return at once. The dialog is shown on the main thread,
  // modal to `owner` when there is one; `done` is called there once, or
  // dropped unused when the dialog cannot be shown (the loop has ended, the
  // owner has closed).
  void show_message(const app::AppHandle& app, shell::MessageRequest request,
                    std::shared_ptr<shell::Window> owner, shell::MessageCompletion done);
  void show_file_dialog(const app::AppHandle& app, shell::FileDialogRequest request,
                        std::shared_ptr<shell::Window> owner, shell::FileCompletion done);

  // Paths the user handed to pages through the open and save dialogs, as
  // globs: a file, "<folder>/*" or "<folder>/**". Main thread.
  const std::set<std::string>& file_scope() const { return file_scope_; }

 private:
  void message(bridge::Call& call);
  void open(bridge::Call& call);
  void save(bridge::Call& call);
  void allow(const shell::FileLocation& location, bool folder, bool recursive);

  std::set<std::string> file_scope_;
};

}  // namespace vurn::commands
