#include "shell/win32/win32_dialogs.h"

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "shell/win32/win32_file_dialog.h"
#include "shell/win32/win32_message_box.h"
#include "shell/win32/win32_native_window.h"

namespace vurn::shell::win32 {

// The way back to the main thread from a dialog's own thread. Cut when the
// dialogs go away, after which a late completion is dropped.
class Win32Dialogs::MainThreadLink {
 public:
  explicit MainThreadLink(PostToMain post) : post_(std::move(post)) {}

  bool post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    return post_ && post_(std::move(task));
  }
  void cut() {
    std::lock_guard lock(mutex_);
    post_ = nullptr;
  }

 private:
  std::mutex mutex_;
  PostToMain post_;
};

Win32Dialogs::Win32Dialogs(PostToMain post)
    : link_(post ? std::make_shared<MainThreadLink>(std::move(post)) : nullptr) {}

Win32Dialogs::~Win32Dialogs() {
  if (link_) link_->cut();
}

void Win32Dialogs::show_message(MessageRequest request, MessageCompletion done) {
  auto answer = run_message_box(request, native_handle_of(request.owner));
  if (answer && done) done(*answer);
}

void Win32Dialogs::show_file_dialog(FileDialogRequest request, FileCompletion done) {
  HWND owner = native_handle_of(request.owner);
  if (owner || !link_) {
    auto chosen = run_file_dialog(request, owner);
    if (chosen && done) done(std::move(*chosen));
    return;
  }
  request.owner = nullptr;  // not to be touched off the main thread
  auto run = [link = link_, request = std::move(request), done = std::move(done)]() mutable {
    auto chosen = run_file_dialog(request, nullptr);
    if (!chosen || !done) return;
    link->post([done = std::move(done), chosen = std::move(*chosen)]() mutable {
      done(std::move(chosen));
    });
  };
  try {
    std::thread(std::move(run)).detach();
  } catch (const std::system_error&) {
    // No thread to show it on: the completion is dropped.
  }
}

}  // namespace vurn::shell::win32
