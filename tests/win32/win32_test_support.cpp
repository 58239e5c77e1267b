/*
 * Works both ends of a check on how a program receives its arguments. The parent side names a
 * report file in an environment variable, runs a callback that starts the program, and polls until
 * the file appears. The child side finds the variable, writes its arguments to a side file and
 * moves that into place. Both sides rely on one format, in which a NUL ends each argument.
 */
#include "win32_test_support.h"

#include <windows.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "shell/win32/win32_system.h"

namespace vurn::test::win32 {
namespace {

namespace fs = std::filesystem;

// Splits text in which each piece ends in NUL, as the child writes it: "a\0\0b\0" gives "a", ""
// and "b". An empty argument is kept, and the last NUL adds no piece of its own.
std::vector<std::string> split_at_nul(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\0', start);
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

ScratchFolder::ScratchFolder() {
  std::random_device device;
  path_ = fs::temp_directory_path() / ("vurn-win32-test-" + std::to_string(device()));
  fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The overload with an error code does not throw on a file system error, which matters in a
  // destructor; a folder that cannot be removed stays behind.
  fs::remove_all(path_, ignored);
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Result<std::vector<std::string>> arguments_seen_by_child(
    const std::function<Result<void>()>& start) {
  ScratchFolder folder;
  fs::path report = folder.path() / "arguments";
  SetEnvironmentVariableW(echo_variable, report.c_str());
  auto started = start();
  // Cleared before the result is looked at, so that it is gone on the failure path too and later
  // children do not inherit it. A child already created has its own copy.
  SetEnvironmentVariableW(echo_variable, nullptr);
  if (!started) return fail(started.error());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  std::error_code ec;
  while (!fs::exists(report, ec)) {
    if (std::chrono::steady_clock::now() > deadline) return fail("the child did not report");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return split_at_nul(read_file(report));
}

// Written beside the report and moved into place, so that the parent never
// reads half of it.
bool report_arguments_if_asked() {
  wchar_t target[MAX_PATH * 4];
  DWORD length = GetEnvironmentVariableW(echo_variable, target, std::size(target));
  // On success the length leaves out the closing NUL. If the buffer is too small, the call returns
  // the size it needs, which is at least the buffer's.
  if (length == 0 || length >= std::size(target)) return false;
  fs::path report(std::wstring(target, length));
  fs::path part = report;
  part += L".part";
  {
    // The inner block closes the stream, and so flushes it, before the file is moved.
    std::ofstream out(part, std::ios::binary);
    for (const auto& argument : shell::win32::Win32System().startup_arguments())
      out << argument << '\0';
  }
  MoveFileExW(part.c_str(), report.c_str(), MOVEFILE_REPLACE_EXISTING);
  return true;
}

bool can_show_windows() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  bool wine = ntdll && GetProcAddress(ntdll, "wine_get_version");
  if (!wine) return true;
  // With no buffer the call returns the space needed, closing NUL included, so zero means that the
  // variable is not set.
  return GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 0 ||
         GetEnvironmentVariableW(L"WAYLAND_DISPLAY", nullptr, 0) > 0;
}

}  // namespace vurn::test::win32
