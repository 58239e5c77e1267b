/*
 * Reads and clears errno, which each thread has for itself, and describes its values.
 */
#include "support/os_error.h"

#include <cerrno>

namespace vurn {

std::string system_error_message(int code) { return std::generic_category().message(code); }

int last_os_error() { return errno; }

void clear_os_error() { errno = 0; }

}  // namespace vurn
