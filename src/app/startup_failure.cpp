#include "app/startup_failure.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace vurn::app {
namespace {

[[noreturn]] void stop(const std::string& text) {
  std::fputs((text + "\n").c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(startup_failure_exit_code);
}

std::string exception_text(const std::exception_ptr& exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

[[noreturn]] void stop_uncaught(const std::exception_ptr& exception) {
  stop("thread 'main' failed: " + exception_text(exception));
}

[[noreturn]] void stop_terminated() {
  auto exception = std::current_exception();
  stop("the program failed: " +
       (exception ? exception_text(exception) : std::string("terminated")));
}

}  // namespace

int guard_main_thread(const std::function<int()>& body) {
  std::set_terminate(stop_terminated);
  try {
    return body();
  } catch (...) {
    stop_uncaught(std::current_exception());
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
