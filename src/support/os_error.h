// The operating system's errors as the page and the diagnostics show them.
#pragma once

#include <string>
#include <system_error>

namespace vurn {

// "{description} (os error {code})": the system's own description of `code`
// (errno, or a Windows error code on Windows), in the system's language,
// then the number.
std::string os_error_text(int code);
// The same for an error code of the standard library, described by its category.
std::string os_error_text(std::error_code error);

// The system's own description of `code`, as UTF-8.
std::string system_error_message(int code);
// The error the calling thread's last failed system call left (errno, or
// GetLastError on Windows), and clearing it before a call.
int last_os_error();
void clear_os_error();

// A write that could not make progress.
inline constexpr const char* write_zero_text = "failed to write whole buffer";

}  // namespace vurn
