#include "shell/win32/win32_text.h"

#include "support/utf8.h"

namespace vurn::shell::win32 {

// wchar_t is a UTF-16 unit on Windows: the core's conversions serve, with no
// length limit of the system's converters.
std::wstring widen(std::string_view utf8) {
  std::u16string utf16 = utf8_to_utf16(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string narrow(std::wstring_view utf16) {
  return utf16_to_utf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}

}  // namespace vurn::shell::win32
