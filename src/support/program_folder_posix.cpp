/*
 * Follows Linux's /proc/self/exe link to the executable and drops the file name; a failed read
 * gives an empty path.
 */
#include "support/program_folder.h"

#include <system_error>

namespace vurn {

std::filesystem::path program_folder() {
  std::error_code ec;
  auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : program.parent_path();
}

}  // namespace vurn
