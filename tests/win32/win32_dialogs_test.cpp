/*
 * Drives real native dialogs from two threads. The test thread opens a dialog while a helper
 * thread finds it by its title and posts the message that a click or a close would cause. Titles
 * differ between dialogs because the title is the sole link between the two threads. Message boxes
 * must answer within the call; file dialogs either complete through a queue that the test thread
 * drains or, without such a queue, within the call as well. Without a display the tests are
 * skipped.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "shell/win32/win32_dialogs.h"
#include "shell/win32/win32_message_buttons.h"
#include "shell/win32/win32_text.h"
#include "win32_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace vurn::shell;
using vurn::test::win32::can_show_windows;
using vurn::test::win32::ScratchFolder;

// Plays the user: waits for the top-level window with `title` to show, notes the
// texts of its controls, then posts `message` to it. If the window is still
// there a while later, it is closed.
class User {
 public:
  // Construct this before opening the dialog: the opening call can block until the dialog is
  // answered, and the thread started here is what answers it.
  User(std::string title, UINT message, WPARAM wparam = 0)
      : thread_([this, title = win32::widen(title), message, wparam] {
          HWND window = wait_for(title);
          if (!window) return;
          // The texts are read before the message is posted, since the message may destroy the
          // window and its controls.
          EnumChildWindows(window, note_text, reinterpret_cast<LPARAM>(this));
          PostMessageW(window, message, wparam, 0);
          // Allows about 10 seconds (200 waits of 50 ms). The close that follows keeps a dialog
          // that ignored the message from blocking the test for good.
          for (int i = 0; i < 200 && IsWindow(window); ++i) Sleep(50);
          if (IsWindow(window)) PostMessageW(window, WM_CLOSE, 0, 0);
        }) {}
  ~User() { finish(); }

  bool saw_text(const std::string& text) {
    // Joining first means the helper thread has finished writing texts_, so no lock is needed.
    finish();
    for (const auto& seen : texts_)
      if (seen == win32::widen(text)) return true;
    return false;
  }

 private:
  void finish() {
    // Runs from saw_text and again from the destructor, and a thread can be joined just once.
    // Destroying a thread that is still joinable would end the program.
    if (thread_.joinable()) thread_.join();
  }
  static HWND wait_for(const std::wstring& title) {
    // Gives up after about 30 seconds: 600 tries, 50 ms apart.
    for (int i = 0; i < 600; ++i) {
      // Shown only once its controls are in place.
      HWND window = FindWindowW(nullptr, title.c_str());
      if (window && IsWindowVisible(window)) return window;
      Sleep(50);
    }
    return nullptr;
  }
  static BOOL CALLBACK note_text(HWND child, LPARAM self) {
    wchar_t text[256];
    int length = GetWindowTextW(child, text, 256);
    reinterpret_cast<User*>(self)->texts_.emplace_back(text, length);
    // TRUE asks the enumeration to go on to the next control.
    return TRUE;
  }

  std::vector<std::wstring> texts_;
  // Declared after texts_ so that the vector exists before the thread starts and can write to it.
  std::thread thread_;
};

struct BoxCase {
  MessageButtons buttons;
  UINT message;
  WPARAM wparam;
  MessageAnswer expected;
};

// For TDM_CLICK_BUTTON the wparam is a button id. Custom labels are numbered from
// first_custom_button in label order, so Later is first_custom_button + 1, while standard buttons
// keep ids such as IDOK. Closing picks no, cancel or ok, depending on which buttons the box has.
TEST(Win32Dialogs, MessageBoxAnswersWithTheButtonPressedOrTheClosingChoice) {
  if (!can_show_windows()) GTEST_SKIP() << "no display to show the dialog on";
  const BoxCase cases[] = {
      {{ButtonSet::yes_no, {"Restart & Update", "Later"}},
       TDM_CLICK_BUTTON,
       win32::first_custom_button,
       MessageAnswer::yes},
      {{ButtonSet::yes_no, {"Restart & Update", "Later"}},
       TDM_CLICK_BUTTON,
       win32::first_custom_button + 1,
       MessageAnswer::no},
      {{ButtonSet::yes_no, {"Restart & Update", "Later"}}, WM_CLOSE, 0, MessageAnswer::no},
      {{ButtonSet::ok_cancel, {}}, TDM_CLICK_BUTTON, IDOK, MessageAnswer::ok},
      {{ButtonSet::ok_cancel, {}}, WM_CLOSE, 0, MessageAnswer::cancel},
      {{ButtonSet::yes_no_cancel, {}}, TDM_CLICK_BUTTON, IDNO, MessageAnswer::no},
      {{ButtonSet::ok, {}}, WM_CLOSE, 0, MessageAnswer::ok},
  };
  win32::Win32Dialogs dialogs;
  int number = 0;
  for (const auto& c : cases) {
    // A new title for each case stops the helper from matching the box of an earlier one.
    std::string title = "Vurn test box " + std::to_string(++number);
    User user(title, c.message, c.wparam);
    int calls = 0;
    MessageAnswer answer{};
    dialogs.show_message({title, "Install it now?", MessageKind::warning, c.buttons, nullptr},
                         [&](MessageAnswer pressed) {
                           answer = pressed;
                           ++calls;
                         });
    EXPECT_EQ(calls, 1) << title;
    EXPECT_EQ(answer, c.expected) << title;
    // In a button's text a single ampersand marks the access key, so a literal one has to reach
    // the control doubled.
    if (!c.buttons.custom_labels.empty()) EXPECT_TRUE(user.saw_text("Restart && Update"));
  }
}

// The main thread's queue, as the platform's post gives it.
class MainQueue {
 public:
  win32::PostToMain poster() {
    // The returned function points at this queue, so the queue must outlive whatever holds it. The
    // tests declare it before the dialogs for that reason.
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      return true;
    };
  }
  // Runs queued tasks until `done` or a minute has passed.
  void run_until(const std::function<bool()>& done) {
    // The deadline turns a lost completion into a failed check instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      std::function<void()> task;
      {
        // The lock is released before the task runs, so a task may post another without
        // deadlocking on this mutex.
        std::lock_guard lock(mutex_);
        if (!tasks_.empty()) {
          task = std::move(tasks_.front());
          tasks_.pop_front();
        }
      }
      if (task)
        task();
      else
        Sleep(20);
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

struct Outcome {
  // Counted rather than flagged, so a completion that arrives twice is caught.
  int calls = 0;
  std::thread::id thread;
  std::optional<std::vector<FileLocation>> chosen;
};

FileCompletion record(Outcome& outcome) {
  // Holds a reference, so the outcome must stay alive until the dialog has completed.
  return [&outcome](std::optional<std::vector<FileLocation>> chosen) {
    ++outcome.calls;
    outcome.thread = std::this_thread::get_id();
    outcome.chosen = std::move(chosen);
  };
}

TEST(Win32Dialogs, SaveDialogWithoutOwnerCompletesOnTheMainThread) {
  if (!can_show_windows()) GTEST_SKIP() << "no display to show the dialog on";
  ScratchFolder folder;
  MainQueue main;
  win32::Win32Dialogs dialogs(main.poster());
  FileDialogRequest request;
  request.kind = FileDialogKind::save;
  request.title = "Vurn test save";
  request.filters = {{"PDF", {"pdf"}}};
  request.default_extension = "pdf";
  request.default_path = folder.path();
  request.suggested_name = "report";
  // WM_COMMAND with IDOK is what a dialog receives when its default button is pressed.
  User user(*request.title, WM_COMMAND, IDOK);
  Outcome outcome;
  dialogs.show_file_dialog(request, record(outcome));
  main.run_until([&] { return outcome.calls > 0; });
  ASSERT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.thread, std::this_thread::get_id());
  ASSERT_TRUE(outcome.chosen);
  ASSERT_EQ(outcome.chosen->size(), 1u);
  EXPECT_TRUE(outcome.chosen->front().is_local());
  // Compares the folders themselves, since one folder can be spelled in more than one way.
  EXPECT_TRUE(fs::equivalent(outcome.chosen->front().path.parent_path(), folder.path()));
  // The suggested name report has no extension, so the default one, pdf, is appended.
  EXPECT_EQ(outcome.chosen->front().path.filename(), "report.pdf");
}

TEST(Win32Dialogs, CancelledOpenDialogCompletesWithNothing) {
  if (!can_show_windows()) GTEST_SKIP() << "no display to show the dialog on";
  MainQueue main;
  win32::Win32Dialogs dialogs(main.poster());
  FileDialogRequest request;
  request.kind = FileDialogKind::open_files;
  request.title = "Vurn test cancel";
  User user(*request.title, WM_COMMAND, IDCANCEL);
  Outcome outcome;
  dialogs.show_file_dialog(request, record(outcome));
  main.run_until([&] { return outcome.calls > 0; });
  ASSERT_EQ(outcome.calls, 1);
  // Cancelling still completes once, with no list at all rather than an empty one.
  EXPECT_FALSE(outcome.chosen);
}

TEST(Win32Dialogs, OpenDialogStartsAtTheDefaultFileAndReturnsIt) {
  if (!can_show_windows()) GTEST_SKIP() << "no display to show the dialog on";
  ScratchFolder folder;
  const fs::path file = folder.path() / "notes.txt";
  { std::ofstream(file) << "notes"; }
  win32::Win32Dialogs dialogs;  // no way back to a main thread: runs in the call
  FileDialogRequest request;
  request.kind = FileDialogKind::open_files;
  request.title = "Vurn test open";
  request.filters = {{"Text", {"txt", "md"}}};
  // Names a file here, not a folder as in the save test, so accepting the dialog untouched must
  // return that file.
  request.default_path = file;
  User user(*request.title, WM_COMMAND, IDOK);
  Outcome outcome;
  dialogs.show_file_dialog(request, record(outcome));
  // Checked without draining a queue, so the completion must have run before the call returned.
  ASSERT_EQ(outcome.calls, 1);
  ASSERT_TRUE(outcome.chosen);
  ASSERT_EQ(outcome.chosen->size(), 1u);
  EXPECT_TRUE(fs::equivalent(outcome.chosen->front().path, file));
}

}  // namespace
