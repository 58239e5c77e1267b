// The installer hand-off: unpack or write the verified package into a fresh
// temporary directory, start the installer, end the program.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "support/result.h"
#include "update/update_record.h"

namespace vurn::shell {
class System;
}

namespace vurn::update {

struct InstallEnvironment {
  shell::System& system;
  // The application's clean-up before the process ends.
  std::function<void()> pre_exit_hook;
};

// Once the installer has started, runs the pre-exit hook and ends the
// process with exit code 0: returns only with an error, the program then
// running on.
Result<void> install_update(const UpdateRecord& record, std::string_view bytes,
                            const InstallEnvironment& environment);

// Creates a new directory "<prefix>XXXXXX" in `parent` (six random letters
// and digits), never one that exists already, readable by the owner only.
Result<std::filesystem::path> create_fresh_directory(const std::filesystem::path& parent,
                                                     std::string_view prefix);

}  // namespace vurn::update
