/*
 * Runs the settings build on a thread of its own and hands the finished record back. The job
 * record lives on the caller's stack and is shared with the thread by pointer, so it may be read
 * only after the join. A failed build and an exception both arrive there as an error.
 */
#include "app/settings_thread.h"

#include <pthread.h>

#include <cstring>
#include <optional>

#include "app/startup_failure.h"

namespace vurn::app {
namespace {

struct Job {
  std::optional<Result<CompiledSettings>> result;
};

void* run_job(void* arg) {
#if defined(__linux__)
  pthread_setname_np(pthread_self(), "settings");
#endif
  auto& job = *static_cast<Job*>(arg);
  // Nothing may leave a thread's start routine by an exception.
  try {
    job.result = build_compiled_settings();
  } catch (...) {
    job.result = fail(current_exception_text());
  }
  return nullptr;
}

}  // namespace

CompiledSettings build_settings_on_thread() {
  Job job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, settings_thread_stack_bytes);
  pthread_t thread;
  int error = pthread_create(&thread, &attr, run_job, &job);
  pthread_attr_destroy(&attr);
  // `pthread_create` returns its error number instead of setting `errno`.
  if (error != 0) stop_thread_creation_failed(std::strerror(error));
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result)
    stop_settings_failed(job.result ? job.result->error() : "no result");
  return std::move(**job.result);
}

}  // namespace vurn::app
