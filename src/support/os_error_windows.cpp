#include "support/os_error.h"

#include <windows.h>

#include <string_view>

#include "support/utf8.h"

namespace vurn {

// The wide form: the narrow one would answer in the ANSI code page.
std::string system_error_message(int code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || !buffer) return "Unknown error " + std::to_string(code);
  std::u16string_view text(reinterpret_cast<const char16_t*>(buffer), length);
  // Messages end with a line break.
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
    text.remove_suffix(1);
  std::string message = utf16_to_utf8(text);
  LocalFree(buffer);
  return message;
}

int last_os_error() { return static_cast<int>(GetLastError()); }

void clear_os_error() { SetLastError(0); }

}  // namespace vurn
