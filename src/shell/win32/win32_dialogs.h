// Native dialogs on Windows. Message boxes and dialogs with an owner run
// modal on the main thread, inside the call, and complete once they close; a
// file dialog without an owner runs on a thread of its own, so that the
// program's windows and other dialogs stay usable, and its completion is
// posted to the main thread.
#pragma once

#include <functional>
#include <memory>

#include "shell/dialogs.h"

namespace vurn::shell::win32 {

// Queues a task on the main thread; false when the loop no longer takes it.
using PostToMain = std::function<bool(std::function<void()>)>;

class Win32Dialogs final : public Dialogs {
 public:
  // Without `post`, every dialog runs on the calling thread.
  explicit Win32Dialogs(PostToMain post = {});
  ~Win32Dialogs() override;
  Win32Dialogs(const Win32Dialogs&) = delete;
  Win32Dialogs& operator=(const Win32Dialogs&) = delete;

  void show_message(MessageRequest request, MessageCompletion done) override;
  // The system's dialogs open within the program, quickly: nothing to start.
  void expect_file_dialog() override {}
  void prepare_file_dialog(const FileDialogRequest&) override {}
  void show_file_dialog(FileDialogRequest request, FileCompletion done) override;

  class MainThreadLink;

 private:
  std::shared_ptr<MainThreadLink> link_;
};

}  // namespace vurn::shell::win32
