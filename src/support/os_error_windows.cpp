#include "support/os_error.h"

#include <windows.h>

#include <string_view>

namespace vurn {
namespace {

std::string to_utf8(std::wstring_view wide) {
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                        nullptr, nullptr);
  return out;
}

}  // namespace

// The wide form: the narrow one would answer in the ANSI code page.
std::string system_error_message(int code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || !buffer) return "Unknown error " + std::to_string(code);
  std::wstring_view text(buffer, length);
  // Messages end with a line break.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.remove_suffix(1);
  std::string message = to_utf8(text);
  LocalFree(buffer);
  return message;
}

int last_os_error() { return static_cast<int>(GetLastError()); }

void clear_os_error() { SetLastError(0); }

}  // namespace vurn
