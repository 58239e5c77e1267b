/*
 * Ends the process with one message and a fixed exit code when a start fails. The public stops
 * only word their message and pass it to `stop`; the guard and the terminate handler bring escaped
 * exceptions to the same end.
 */
#include "app/startup_failure.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace vurn::app {
namespace {

[[noreturn]] void stop(const std::string& text) {
  std::fputs((text + "\n").c_str(), stderr);
  // `_Exit` runs no static destructors and no `atexit` handlers, so the output is flushed by hand
  // first.
  std::fflush(stderr);
  std::_Exit(startup_failure_exit_code);
}

[[noreturn]] void stop_terminated() {
  stop("the program failed: " +
       (std::current_exception() ? current_exception_text() : std::string("terminated")));
}

}  // namespace

std::string current_exception_text() {
  try {
    // Rethrows the exception in flight to learn its type; with none in flight this would call
    // `std::terminate`.
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

int guard_main_thread(const std::function<int()>& body) {
  // Set before the body runs, and process-wide, so threads started later are covered too.
  std::set_terminate(stop_terminated);
  try {
    return body();
  } catch (...) {
    stop("thread 'main' failed: " + current_exception_text());
  }
}

void stop_thread_creation_failed(std::string_view system_error) {
  stop("unable to create thread with 8MiB stack: " + std::string(system_error));
}

void stop_settings_failed(std::string_view error) {
  stop("thread 'settings' failed: " + std::string(error) +
       "\ngenerated settings failed during creation");
}

void stop_application_build_failed(std::string_view error) {
  stop("error while running application: " + std::string(error));
}

void stop_setup_failed(std::string_view error) {
  stop("Failed to setup app: " + std::string(error));
}

void stop_app_url_invalid(std::string_view parse_error) {
  stop("APP_URL is a valid URL: " + std::string(parse_error));
}

}  // namespace vurn::app
