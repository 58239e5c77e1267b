// Shared pieces of the Windows backend's tests: a scratch folder, and a
// child process that reports the arguments it was started with.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/result.h"

namespace vurn::test::win32 {

// A fresh folder under the temporary folder, removed with its contents.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The environment variable that turns this test program into the reporting
// child: it writes its startup arguments to the file the variable names.
inline constexpr wchar_t echo_variable[] = L"VURN_ECHO_ARGUMENTS_TO";

// Runs `start`, which starts this test program, with the variable set, and
// returns the arguments the child reported; an error when `start` failed or
// the child did not report within a minute.
Result<std::vector<std::string>> arguments_seen_by_child(
    const std::function<Result<void>()>& start);

// In the child: writes the report when the variable is set. True if it did.
bool report_arguments_if_asked();

std::string read_file(const std::filesystem::path& file);

// False under Wine without a display to show windows on: a dialog would
// never appear, and its test would wait for ever.
bool can_show_windows();

}  // namespace vurn::test::win32
