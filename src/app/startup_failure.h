// Start-up failures are stops: one diagnostic on standard error, exit 101.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vurn::app {

inline constexpr int startup_failure_exit_code = 101;

[[noreturn]] void stop_thread_creation_failed(std::string_view system_error);
[[noreturn]] void stop_settings_failed(std::string_view error);
[[noreturn]] void stop_application_build_failed(std::string_view error);
[[noreturn]] void stop_setup_failed(std::string_view error);
[[noreturn]] void stop_app_url_invalid(std::string_view parse_error);

// What the exception being handled says (inside a catch block).
std::string current_exception_text();

// Runs `body` on the main thread; an exception that escapes it is a failed
// start: one line naming it, exit 101. From the first call on, an exception
// that reaches a frame it may not pass (a callback of the platform's C
// libraries, a noexcept function, a thread's end) stops the process the same
// way instead of aborting it.
int guard_main_thread(const std::function<int()>& body);

}  // namespace vurn::app
