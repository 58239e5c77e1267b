// Native dialogs, as the backend offers them. Called on the main thread; each
// completion is called once on the main thread, or dropped if the dialog could
// not be shown.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vurn::shell {

class Window;

enum class MessageKind { info, warning, error };

enum class ButtonSet { ok, ok_cancel, yes_no, yes_no_cancel };

// Custom labels replace the system labels of the set's buttons, in order.
struct MessageButtons {
  ButtonSet set = ButtonSet::ok;
  std::vector<std::string> custom_labels;  // empty: system labels
};

struct MessageRequest {
  std::string title;
  std::string message;
  MessageKind kind = MessageKind::info;
  MessageButtons buttons;
  Window* owner = nullptr;  // modal to this window; none: free-standing
};

// Which button was pressed; closing the box (Esc, close button) reports the
// set's cancelling choice: Cancel, No or Ok for the one-button set.
enum class MessageAnswer { ok, cancel, yes, no };

// The buttons of a set, in order, by the answer each gives.
inline std::vector<MessageAnswer> button_answers(ButtonSet set) {
  switch (set) {
    case ButtonSet::ok:
      return {MessageAnswer::ok};
    case ButtonSet::ok_cancel:
      return {MessageAnswer::ok, MessageAnswer::cancel};
    case ButtonSet::yes_no:
      return {MessageAnswer::yes, MessageAnswer::no};
    case ButtonSet::yes_no_cancel:
      break;
  }
  return {MessageAnswer::yes, MessageAnswer::no, MessageAnswer::cancel};
}

// What closing the box without a button answers.
inline MessageAnswer closing_answer(ButtonSet set) {
  switch (set) {
    case ButtonSet::ok:
      return MessageAnswer::ok;
    case ButtonSet::yes_no:
      return MessageAnswer::no;
    case ButtonSet::ok_cancel:
    case ButtonSet::yes_no_cancel:
      break;
  }
  return MessageAnswer::cancel;
}

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

enum class FileDialogKind { open_file, open_files, open_folder, open_folders, save };

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::open_file;
  std::optional<std::string> title;
  std::vector<FileFilter> filters;
  // No filter on a save dialog means one "All Files" entry with "*.*".
  bool all_files_when_unfiltered = false;
  std::optional<std::filesystem::path> default_path;
  std::optional<std::string> suggested_name;
  // Save dialogs: appended (with a dot) to a chosen name that has no
  // extension, before the overwrite check.
  std::optional<std::string> default_extension;
  std::optional<bool> can_create_directories;
  bool confirm_overwrite = true;
  Window* owner = nullptr;
};

// A location the user chose: a local path, or the URL of a place that has
// none (a remote folder the file manager can browse).
struct FileLocation {
  std::filesystem::path path;  // empty for a non-local location
  std::string url;             // set only for a non-local location
  bool is_local() const { return url.empty(); }
};

using MessageCompletion = std::function<void(MessageAnswer)>;
// Empty optional: cancelled.
using FileCompletion = std::function<void(std::optional<std::vector<FileLocation>>)>;

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void show_message(MessageRequest request, MessageCompletion done) = 0;
  // An ownerless file dialog may be asked for soon, what for is not known
  // yet: a backend whose dialogs are slow to start may start what it can.
  virtual void expect_file_dialog() = 0;
  // This file dialog, without an owner window, will probably be asked for
  // soon: a backend whose dialogs are slow to start may get it ready now.
  virtual void prepare_file_dialog(const FileDialogRequest& request) = 0;
  virtual void show_file_dialog(FileDialogRequest request, FileCompletion done) = 0;
};

}  // namespace vurn::shell
