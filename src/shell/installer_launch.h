// How the operating system is asked to start an installer. Windows: the
// shell's "open" of a file with a parameter string (ShellExecuteW), msiexec
// for MSI packages. Linux: the desktop's default application for the file,
// with the parameter string's arguments appended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vurn::shell {

// "<SYSTEMROOT>\System32\msiexec.exe", or "msiexec.exe" when the variable is
// not set.
std::string msiexec_path(std::optional<std::string_view> systemroot);

// The value ShellExecuteW's show-command takes for a normal window (SW_SHOW).
inline constexpr int show_window_normal = 5;

// The arguments of ShellExecuteW besides the owner window (none) and the
// working directory (none), as NUL-terminated UTF-16.
struct ShellOpenRequest {
  std::u16string verb;
  std::u16string file;
  std::u16string parameters;
  int show_command = show_window_normal;
};

ShellOpenRequest shell_open_request(std::string_view file, std::string_view parameters);

// ShellExecuteW reports success with a value above 32.
bool shell_open_succeeded(std::intptr_t result);

// Splits a parameter string the way Windows programs read their command
// line, so that what escape_nsis_argument wrote comes back unchanged.
std::vector<std::string> split_windows_parameters(std::string_view parameters);

// The command that starts a desktop application (its Exec line, already
// split) on `file`, followed by `extra` arguments: the file takes the place
// of the first %f, %F, %u or %U, or is appended when there is none; %% is a
// percent sign; other field codes are dropped.
std::vector<std::string> desktop_launch_argv(const std::vector<std::string>& exec,
                                             const std::string& file,
                                             const std::vector<std::string>& extra);

}  // namespace vurn::shell
