#include "support/unicode_case.h"

#include <windows.h>

#include "support/utf8.h"

namespace vurn {

// The invariant locale keeps the mapping independent of the user's language.
// The system maps one character to one ("ß" stays "ß"), unlike ICU's full
// mapping on Linux.
std::string to_upper(std::string_view utf8) {
  if (utf8.empty()) return {};
  // wchar_t is UTF-16 on Windows.
  std::u16string text = utf8_to_utf16(utf8);
  auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  int length = static_cast<int>(text.size());
  int size = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide, length, nullptr, 0,
                           nullptr, nullptr, 0);
  if (size <= 0) return std::string(utf8);
  std::u16string upper(static_cast<std::size_t>(size), u'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide, length,
                reinterpret_cast<wchar_t*>(upper.data()), size, nullptr, nullptr, 0);
  return utf16_to_utf8(upper);
}

}  // namespace vurn
