/*
 * Converts a domain with the Windows IDN functions: the UTF-8 text is checked, widened to UTF-16,
 * passed to IdnToAscii and narrowed to lower-case ASCII. An empty or ill-formed name gives none.
 */
#include "codec/idna_unicode.h"

#include <windows.h>

#include "support/utf8.h"

namespace vurn::codec {

std::optional<std::string> unicode_domain_to_ascii(std::string_view domain) {
  if (domain.empty() || !is_valid_utf8(domain)) return std::nullopt;
  std::u16string utf16 = utf8_to_utf16(domain);
  std::wstring wide(utf16.begin(), utf16.end());
  // No flags: the system's UTS #46 processing without the STD3 rules.
  int length = IdnToAscii(0, wide.data(), static_cast<int>(wide.size()), nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring ascii(static_cast<std::size_t>(length), L'\0');
  // The first call only measured. As the input length is passed explicitly, neither count includes
  // a terminating null.
  length = IdnToAscii(0, wide.data(), static_cast<int>(wide.size()), ascii.data(), length);
  if (length <= 0) return std::nullopt;
  ascii.resize(static_cast<std::size_t>(length));
  std::string out;
  out.reserve(ascii.size());
  for (wchar_t c : ascii) {
    if (c >= 0x80) return std::nullopt;
    out.push_back(static_cast<char>(c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c));
  }
  return out;
}

}  // namespace vurn::codec
