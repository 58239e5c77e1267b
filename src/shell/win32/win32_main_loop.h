// The main thread's message loop and the queue of tasks posted to it from
// any thread. Tasks also run inside the message loops of modal dialogs, so
// the program stays responsive while one is open.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "support/result.h"

namespace vurn::shell::win32 {

class MainLoop {
 public:
  MainLoop() = default;
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // Makes the calling thread the main thread.
  Result<void> init();
  // Runs until quit(); returns its code. Tasks posted before run() wait for it.
  int run();
  // Ends run() with `code` once the current message is handled. Main thread.
  void quit(int code);
  // Queues `task` on the main thread, also when called there. False once
  // the loop has ended.
  bool post(std::function<void()> task);
  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

 private:
  static LRESULT CALLBACK window_procedure(HWND, UINT, WPARAM, LPARAM);
  void run_one_task();
  void signal();

  HWND window_ = nullptr;
  std::thread::id main_thread_;
  int exit_code_ = 0;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool ended_ = false;
  std::atomic<int> signals_pending_{0};
};

}  // namespace vurn::shell::win32
