/*
 * Swaps in new file contents by way of a temporary file in the same folder, so a reader of the
 * target sees the old contents or the new, not a half-written mix. The steps run in a fixed order:
 * create, write, flush, close, move. The first error stops the sequence, deletes the temporary
 * file and is the one returned. The sweep for leftovers runs after a successful move, and its own
 * failures are not reported.
 */
#include "shell/win32/win32_files.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>

#include "shell/win32/win32_error.h"
#include "shell/win32/win32_sibling_name.h"
#include "support/os_error.h"

namespace vurn::shell::win32 {
namespace {

namespace fs = std::filesystem;

// Owns the handle and closes it at most once. Call close() where its error matters; the destructor
// covers early exits and drops the result.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Some file systems report a failed write only when the file is closed.
  Result<void> close() {
    if (!valid()) return {};
    // Cleared before the call, so a failed close is not repeated by the destructor on a handle
    // value that may since have been reused.
    HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    if (!CloseHandle(handle)) return fail(last_error_text());
    return {};
  }

 private:
  HANDLE handle_;
};

Result<void> write_all(HANDLE file, std::string_view bytes) {
  // WriteFile takes a 32-bit count, so larger input goes out in pieces of at most 1 GiB: 2.5 GiB
  // needs at least three calls.
  constexpr std::size_t most_per_call = 1u << 30;
  while (!bytes.empty()) {
    DWORD wanted = static_cast<DWORD>(std::min(bytes.size(), most_per_call));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), wanted, &written, nullptr)) return fail(last_error_text());
    // A call that succeeds without writing leaves `bytes` as it was, and the loop would never end.
    if (written == 0) return fail(write_zero_text);
    bytes.remove_prefix(written);
  }
  return {};
}

std::wstring random_suffix() {
  static constexpr std::wstring_view symbols =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, symbols.size() - 1);
  std::wstring suffix;
  for (std::size_t i = 0; i < sibling_suffix_length; ++i) suffix += symbols[pick(device)];
  return suffix;
}

// A new sibling of `file`, open for writing; never one that exists already.
Result<std::pair<fs::path, HANDLE>> create_sibling(const fs::path& file) {
  constexpr int attempts = 100;
  for (int i = 0; i < attempts; ++i) {
    fs::path sibling = file;
    sibling.replace_filename(sibling_name(file.filename().native(), random_suffix()));
    // CREATE_NEW checks and creates in one step, so two writers cannot both take the same name.
    // Share mode 0 keeps others out until the handle is closed.
    HANDLE handle = CreateFileW(sibling.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return std::pair{sibling, handle};
    // A name clash is worth another random suffix; other errors, such as denied access, end the
    // loop at once.
    if (GetLastError() != ERROR_FILE_EXISTS) return fail(last_error_text());
  }
  return fail(windows_error_text(ERROR_FILE_EXISTS));
}

Result<void> fill_sibling(HANDLE handle, std::string_view contents) {
  if (auto written = write_all(handle, contents); !written) return written;
  if (!FlushFileBuffers(handle)) return fail(last_error_text());
  return {};
}

std::uint64_t as_ticks(FILETIME time) {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// A sibling unchanged for a minute belongs to no replacement still under way.
void remove_stale_siblings(const fs::path& file) {
  // 60 s times 10,000,000 ticks gives 600,000,000.
  constexpr std::uint64_t minute = 60ull * 10'000'000ull;  // in 100 ns ticks
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  const std::uint64_t now = as_ticks(now_time);
  const std::wstring name = file.filename().native();
  fs::path pattern = file;
  pattern.replace_filename(name + L".*");
  WIN32_FIND_DATAW found;
  HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // `continue` in a do-while jumps to the condition, so FindNextFileW still advances to the next
    // entry.
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    if (!is_sibling_name(name, found.cFileName)) continue;
    std::uint64_t changed = as_ticks(found.ftLastWriteTime);
    // The subtraction is unsigned: a write time ahead of the clock would wrap to a huge age. The
    // first test keeps such files.
    if (changed > now || now - changed < minute) continue;
    fs::path stale = file;
    stale.replace_filename(found.cFileName);
    DeleteFileW(stale.c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

Result<void> replace_whole_file(const fs::path& file, std::string_view contents) {
  auto created = create_sibling(file);
  if (!created) return fail(created.error());
  auto [sibling, raw_handle] = *created;
  FileHandle handle(raw_handle);
  Result<void> done = fill_sibling(handle.get(), contents);
  // An earlier write error takes precedence over a close error. The close has to come before the
  // move and the delete, since the unshared handle would block both.
  if (auto closed = handle.close(); done && !closed) done = closed;
  if (done && !MoveFileExW(sibling.c_str(), file.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    done = fail(last_error_text());
  if (!done) {
    DeleteFileW(sibling.c_str());
    return done;
  }
  remove_stale_siblings(file);
  return {};
}

}  // namespace vurn::shell::win32
