/*
 * Carries out the program's requests to Windows: standard folders, replacing a file, opening a
 * target, starting an installer, finding and launching its own executable, and leaving the
 * process. Text is UTF-8 on the program's side and is converted to UTF-16 right at the API call.
 * Failures come back as a Result holding the system's error text, except in temp_folder and
 * startup_arguments, which have no error to return. No method here keeps state for another.
 */
#include "shell/win32/win32_system.h"

#include <windows.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <memory>

#include "shell/win32/win32_com.h"
#include "shell/win32/win32_command_line.h"
#include "shell/win32/win32_error.h"
#include "shell/win32/win32_files.h"
#include "shell/win32/win32_text.h"
#include "shell/installer_launch.h"

namespace vurn::shell::win32 {
namespace {

namespace fs = std::filesystem;

// For the current user, default flags, asked afresh each time.
Result<fs::path> known_folder(REFKNOWNFOLDERID id) {
  wchar_t* raw = nullptr;
  HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
  // The caller must free the string even when the call fails, so it is owned before the result is
  // checked.
  std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(raw, CoTaskMemFree);
  if (FAILED(result) || !raw) return fail(hresult_text(result));
  return fs::path(raw);
}

// What ShellExecuteW failed with: the thread's error when it set one, else
// its own result, whose small values are error codes as well.
std::string shell_launch_error(std::intptr_t result) {
  // Has to run before another API call can change the thread's error. start_installer clears that
  // error before launching, so a nonzero code belongs to the launch.
  DWORD code = GetLastError();
  return windows_error_text(code != 0 ? code : static_cast<DWORD>(result));
}

}  // namespace

Result<fs::path> Win32System::roaming_data_folder() {
  return known_folder(FOLDERID_RoamingAppData);
}

Result<fs::path> Win32System::local_data_folder() { return known_folder(FOLDERID_LocalAppData); }

std::filesystem::path Win32System::temp_folder() {
  // The size asked for counts the terminating null, the length returned later does not: a path of
  // 8 characters needs 9 and then yields 8. A length of `needed` or more means the folder's
  // setting grew between the calls.
  DWORD needed = GetTempPathW(0, nullptr);
  std::wstring buffer(needed, L'\0');
  DWORD length = needed ? GetTempPathW(needed, buffer.data()) : 0;
  if (length == 0 || length >= needed) {
    std::error_code ignored;
    return fs::temp_directory_path(ignored);
  }
  buffer.resize(length);
  return fs::path(buffer);
}

Result<void> Win32System::replace_file(const fs::path& file, std::string_view contents) {
  return replace_whole_file(file, contents);
}

// The default verb of the target's handler, or the named program with the
// target as its one argument.
Result<void> Win32System::open_with_system(std::string_view target,
                                           std::optional<std::string_view> application) {
  ComApartment com;
  std::wstring file = widen(application ? *application : target);
  std::wstring parameters = application ? widen(quote_argument(target)) : std::wstring();
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // Has the launch completed before the call returns, since `info` points into strings that end
  // with this method.
  info.fMask = SEE_MASK_NOASYNC;
  info.lpVerb = nullptr;
  info.lpFile = file.c_str();
  info.lpParameters = application ? parameters.c_str() : nullptr;
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return fail(last_error_text());
  return {};
}

Result<void> Win32System::start_installer(const fs::path& file, std::string_view parameters) {
  ComApartment com;
  auto request = shell::shell_open_request(narrow_path(file), parameters);
  auto as_wide = [](const std::u16string& text) {
    // The pointer is good only while `request` lives, hence the reference parameter.
    return reinterpret_cast<const wchar_t*>(text.c_str());
  };
  SetLastError(0);
  auto result = reinterpret_cast<std::intptr_t>(
      ShellExecuteW(nullptr, as_wide(request.verb), as_wide(request.file),
                    as_wide(request.parameters), nullptr, request.show_command));
  if (!shell::shell_open_succeeded(result)) return fail(shell_launch_error(result));
  return {};
}

Result<fs::path> Win32System::executable_path() {
  constexpr std::size_t longest = 1u << 16;  // beyond the longest path Windows has
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    // A path that does not fit is cut off and the full buffer size returned, so only a smaller
    // length is a whole path. The buffer doubles from 260 up to 66560, the first size past
    // `longest`.
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return fail(last_error_text());
    if (length < buffer.size()) {
      buffer.resize(length);
      return fs::path(buffer);
    }
    if (buffer.size() >= longest) return fail(windows_error_text(ERROR_INSUFFICIENT_BUFFER));
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> Win32System::startup_arguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (!words) return arguments;
  // Word 0 is the program's name.
  for (int i = 1; i < count; ++i) arguments.push_back(narrow(std::wstring_view(words[i])));
  LocalFree(words);
  return arguments;
}

Result<void> Win32System::spawn_self(const std::vector<std::string>& arguments) {
  auto executable = executable_path();
  if (!executable) return fail(executable.error());
  // CreateProcessW may write to the command line, so it needs a buffer of its own.
  std::wstring line = widen(command_line(narrow_path(*executable), arguments));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(executable->c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process))
    return fail(last_error_text());
  // Closing the handles leaves the child running; nobody waits for it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {};
}

void Win32System::exit_process(int code) {
  // ExitProcess does not unwind the stack, so buffered output is written first.
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace vurn::shell::win32
