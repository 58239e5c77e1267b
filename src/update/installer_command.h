// The command line an installer is started with: argument escaping for NSIS
// and for msiexec, and the argument lists for each install mode.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "update/updater_settings.h"

namespace vurn::update {

// Quoted when empty or holding a space, a tab or a slash; inner double quotes
// and the backslashes before them (or before the closing quote) escaped the
// way Windows programs read their command line.
std::string escape_nsis_argument(std::string_view argument);

// The form msiexec passes on in a property value.
std::string escape_msi_argument(std::string_view argument);

std::vector<std::string> nsis_arguments(InstallMode mode,
                                        const std::vector<std::string>& startup_arguments,
                                        const std::vector<std::string>& installer_args);

std::vector<std::string> msi_arguments(std::string_view installer_path, InstallMode mode,
                                       const std::vector<std::string>& startup_arguments,
                                       const std::vector<std::string>& installer_args);

// The arguments joined by single spaces.
std::string join_parameters(const std::vector<std::string>& arguments);

}  // namespace vurn::update
