// The asynchronous task runtime: a small pool of worker threads that runs
// detached tasks. Nothing here touches a window; work for the window is posted
// to the main thread through the application.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vurn::runtime {

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t workers = default_worker_count());
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Runs `task` on a worker, detached: nobody waits for it.
  void spawn(std::function<void()> task);

  static std::size_t default_worker_count();
  // The program's runtime, created on first use.
  static TaskRuntime& shared();

 private:
  void work(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::jthread> workers_;
};

}  // namespace vurn::runtime
