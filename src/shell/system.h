// The operating system as the core needs it: folders, launching other
// programs, the process itself. Methods may be called from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace vurn::shell {

class System {
 public:
  virtual ~System() = default;

  // The user's roaming configuration folder and local data folder, without
  // the application identifier. On Windows these are the known folders
  // RoamingAppData and LocalAppData of the current user, looked up with
  // default flags on every call; elsewhere the XDG configuration and data
  // homes.
  virtual Result<std::filesystem::path> roaming_data_folder() = 0;
  virtual Result<std::filesystem::path> local_data_folder() = 0;
  virtual std::filesystem::path temp_folder() = 0;

  // Replaces `file` with `contents` in one step: a crash or power loss at
  // any moment leaves either the old or the new file, never a partial one.
  virtual Result<void> replace_file(const std::filesystem::path& file,
                                    std::string_view contents) = 0;

  // Opens `target` (a URL or a file path) with the application the system
  // associates with it, or with the named application; does not wait for it.
  virtual Result<void> open_with_system(std::string_view target,
                                        std::optional<std::string_view> application) = 0;
  // Starts an installer the way the system shell opens a file, with a
  // parameter string.
  virtual Result<void> start_installer(const std::filesystem::path& file,
                                       std::string_view parameters) = 0;

  virtual Result<std::filesystem::path> executable_path() = 0;
  // The arguments the program was started with, without the program path.
  virtual std::vector<std::string> startup_arguments() = 0;
  // Starts a new instance of this executable with these arguments.
  virtual Result<void> spawn_self(const std::vector<std::string>& arguments) = 0;

  [[noreturn]] virtual void exit_process(int code) = 0;
};

}  // namespace vurn::shell
