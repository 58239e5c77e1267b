// A folder only the current user can enter, made afresh under the temporary
// folder and removed with everything in it when its owner goes.
#pragma once

#include <filesystem>
#include <string_view>

#include "support/result.h"

namespace vurn::shell::gtk {

class PrivateFolder {
 public:
  // A new folder named from `prefix` and random letters, mode 0700.
  static Result<PrivateFolder> create(std::string_view prefix);

  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&& other) noexcept;
  ~PrivateFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit PrivateFolder(std::filesystem::path path) : path_(std::move(path)) {}
  void remove();

  std::filesystem::path path_;  // empty once moved from
};

}  // namespace vurn::shell::gtk
