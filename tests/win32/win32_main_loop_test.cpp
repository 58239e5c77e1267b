/*
 * Checks that the main loop runs tasks posted from any thread on its own thread and in order,
 * including while a modal box runs its own message loop. Posting may begin once init has
 * succeeded, and quit sets the value that run returns.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <thread>
#include <vector>

#include "shell/win32/win32_dialogs.h"
#include "shell/win32/win32_main_loop.h"
#include "win32_test_support.h"

namespace {

using vurn::shell::win32::MainLoop;

TEST(Win32MainLoop, RunsPostedTasksInOrderOnTheMainThreadUntilQuit) {
  MainLoop loop;
  ASSERT_TRUE(loop.init());
  std::vector<int> ran;
  bool all_on_main = true;
  constexpr int count = 20000;  // more than a thread's message queue holds
  std::thread poster([&] {
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(loop.post([&, i] {
        ran.push_back(i);
        all_on_main = all_on_main && loop.on_main_thread();
        // Sent by the last task, so every earlier one must have run by then.
        if (i == count - 1) loop.quit(7);
      }));
  });
  // Asks from a second thread, where the answer must be no.
  EXPECT_FALSE([&] {
    bool answer = false;
    std::thread([&] { answer = loop.on_main_thread(); }).join();
    return answer;
  }());
  EXPECT_EQ(loop.run(), 7);
  poster.join();
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) ASSERT_EQ(ran[i], i);
  EXPECT_TRUE(all_on_main);
  // Once the loop has ended, a post must be refused.
  EXPECT_FALSE(loop.post([] {}));
}

TEST(Win32MainLoop, TasksRunWhileAModalBoxIsOpen) {
  if (!vurn::test::win32::can_show_windows()) GTEST_SKIP() << "no display to show the box on";
  MainLoop loop;
  ASSERT_TRUE(loop.init());
  vurn::shell::win32::Win32Dialogs dialogs([&](auto task) { return loop.post(std::move(task)); });
  std::optional<vurn::shell::MessageAnswer> answer;
  // Closes the box; it can only run inside the box's own loop, and looks
  // again later while the box is not there yet.
  std::function<void()> close_box = [&] {
    if (HWND box = FindWindowW(nullptr, L"Vurn nested"))
      PostMessageW(box, WM_CLOSE, 0, 0);
    else
      loop.post(close_box);
  };
  loop.post([&] {
    // Queued before the box opens, because show_message blocks this task until the box closes. The
    // box's own loop then has to run it, and it requeues itself until the window can be found.
    loop.post(close_box);
    dialogs.show_message({"Vurn nested",
                          "Close me",
                          vurn::shell::MessageKind::info,
                          {vurn::shell::ButtonSet::ok_cancel, {}},
                          nullptr},
                         [&](vurn::shell::MessageAnswer pressed) { answer = pressed; });
    // Reached only after the box has been answered.
    loop.quit(0);
  });
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(answer, vurn::shell::MessageAnswer::cancel);
}

}  // namespace
