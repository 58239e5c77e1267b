// Builds the compiled settings on a dedicated thread with an 8 MiB stack and
// waits for it. Failures stop the program (exit 101).
#pragma once

#include "app/settings.h"

namespace vurn::app {

inline constexpr std::size_t settings_thread_stack_bytes = 8 * 1024 * 1024;

CompiledSettings build_settings_on_thread();

}  // namespace vurn::app
