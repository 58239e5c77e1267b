// Where the program keeps its data: the configuration directory (geometry
// file) and the local data directory (the web view's profile), each the
// user's folder joined with the application identifier.
#pragma once

#include <filesystem>
#include <string_view>

#include "shell/system.h"
#include "support/result.h"

namespace vurn::state {

Result<std::filesystem::path> config_dir(shell::System& system, std::string_view app_identifier);
Result<std::filesystem::path> local_data_dir(shell::System& system,
                                             std::string_view app_identifier);

}  // namespace vurn::state
