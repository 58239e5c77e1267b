// Start-up failures are stops: one diagnostic on standard error, exit 101.
#pragma once

#include <string_view>

namespace vurn::app {

inline constexpr int startup_failure_exit_code = 101;

[[noreturn]] void stop_thread_creation_failed(std::string_view system_error);
[[noreturn]] void stop_settings_failed(std::string_view error);
[[noreturn]] void stop_application_build_failed(std::string_view error);
[[noreturn]] void stop_setup_failed(std::string_view error);
[[noreturn]] void stop_app_url_invalid(std::string_view parse_error);

}  // namespace vurn::app
