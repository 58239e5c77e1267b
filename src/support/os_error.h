// The operating system's errors as the page and the diagnostics show them.
#pragma once

#include <string>

namespace vurn {

// "{description} (os error {code})": the system's own description of `code`,
// in the system's language, then the number.
std::string os_error_text(int code);

// A write that could not make progress.
inline constexpr const char* write_zero_text = "failed to write whole buffer";

}  // namespace vurn
