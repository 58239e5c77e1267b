// Files as the program writes them, with the operating system's error texts.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "support/os_error.h"
#include "support/result.h"

namespace vurn {

// A file being written piece by piece.
class FileWriter {
 public:
  // Creates the file, or truncates an existing one. Creates no directory.
  static Result<FileWriter> create(const std::filesystem::path& path);
  Result<void> write(std::string_view bytes);
  // Flushes and closes; a write error that only shows now is reported here.
  Result<void> close();

 private:
  std::ofstream out_;
};

// Creates or truncates the file and writes all of `bytes`; a failed write
// leaves what was written.
Result<void> write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vurn
