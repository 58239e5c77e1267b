// The folder that holds the running program's file: the program's own
// helpers and modules are found from it, in the build as installed.
#pragma once

#include <filesystem>

namespace vurn {

// Empty when the system does not say.
std::filesystem::path program_folder();

}  // namespace vurn
