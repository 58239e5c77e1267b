// The operating system on Linux: XDG folders, the desktop's default handler,
// /proc for the executable and its arguments.
#pragma once

#include "shell/system.h"

namespace vurn::shell::gtk {

class GtkSystem final : public System {
 public:
  Result<std::filesystem::path> roaming_data_folder() override;
  Result<std::filesystem::path> local_data_folder() override;
  std::filesystem::path temp_folder() override;
  Result<void> replace_file(const std::filesystem::path& file, std::string_view contents) override;
  Result<void> open_with_system(std::string_view target,
                                std::optional<std::string_view> application) override;
  Result<void> start_installer(const std::filesystem::path& file,
                               std::string_view parameters) override;
  Result<std::filesystem::path> executable_path() override;
  std::vector<std::string> startup_arguments() override;
  Result<void> spawn_self(const std::vector<std::string>& arguments) override;
  [[noreturn]] void exit_process(int code) override;
};

}  // namespace vurn::shell::gtk
