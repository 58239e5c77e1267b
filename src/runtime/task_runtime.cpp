#include "runtime/task_runtime.h"

#include <algorithm>

namespace vurn::runtime {

TaskRuntime::TaskRuntime(std::size_t workers) {
  workers_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i)
    workers_.emplace_back([this](std::stop_token stop) { work(stop); });
}

TaskRuntime::~TaskRuntime() {
  for (auto& worker : workers_) worker.request_stop();
  wake_.notify_all();
  // jthread joins: queued tasks that have not started are dropped.
}

TaskRuntime& TaskRuntime::shared() {
  // Lives as long as the process: a task still waiting on a dialog or the
  // network when the program ends is abandoned, never joined.
  static TaskRuntime* runtime = new TaskRuntime();
  return *runtime;
}

std::size_t TaskRuntime::default_worker_count() {
  // Tasks mostly wait (dialogs, network), so a few more than the cores.
  return std::max<std::size_t>(4, std::thread::hardware_concurrency());
}

void TaskRuntime::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskRuntime::work(std::stop_token stop) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace vurn::runtime
