#include "support/unicode_case.h"

#include <windows.h>

#include "codec/utf8.h"

namespace vurn {
namespace {

std::string to_utf8(const std::wstring& wide) {
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                        nullptr, nullptr);
  return out;
}

}  // namespace

// The invariant locale keeps the mapping independent of the user's language.
// The system maps one character to one ("ß" stays "ß"), unlike ICU's full
// mapping on Linux.
std::string to_upper(std::string_view utf8) {
  if (utf8.empty()) return {};
  std::u16string utf16 = codec::utf8_to_utf16(utf8);
  std::wstring wide(utf16.begin(), utf16.end());
  int size = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                           static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr, 0);
  if (size <= 0) return std::string(utf8);
  std::wstring upper(static_cast<std::size_t>(size), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()),
                upper.data(), size, nullptr, nullptr, 0);
  return to_utf8(upper);
}

}  // namespace vurn
