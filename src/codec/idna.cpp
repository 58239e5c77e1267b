#include "codec/idna.h"

#include <algorithm>

#include <unicode/uidna.h>

namespace vurn::codec {
namespace {

// Errors that the URL rules leave out: hyphen placement (CheckHyphens off)
// and label and name length (VerifyDnsLength off).
constexpr std::uint32_t ignored_errors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// Immutable once opened, and so shared by all threads.
const UIDNA* processor() {
  static const UIDNA* instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    return uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                               UIDNA_NONTRANSITIONAL_TO_ASCII,
                           &status);
  }();
  return instance;
}

// Plain ASCII names without A-labels need only lower-casing: every ASCII
// character maps to itself or its lower case, and none of the remaining
// checks (bidi, joiners, A-label decoding) can apply to them.
bool needs_only_lower_casing(std::string_view domain) {
  for (std::size_t label = 0; label <= domain.size();) {
    std::size_t end = std::min(domain.find('.', label), domain.size());
    std::string_view text = domain.substr(label, end - label);
    if (text.size() >= 4 && (text[0] | 0x20) == 'x' && (text[1] | 0x20) == 'n' &&
        text[2] == '-' && text[3] == '-')
      return false;
    label = end + 1;
  }
  return std::ranges::all_of(domain, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string lower_case(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

}  // namespace

Result<std::string> domain_to_ascii(std::string_view domain) {
  if (needs_only_lower_casing(domain)) return lower_case(domain);
  const UIDNA* idna = processor();
  if (!idna) return fail("international domain names unavailable");
  std::string out(domain.size() * 4 + 16, '\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    int32_t length = uidna_nameToASCII_UTF8(
        idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
        static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~ignored_errors) != 0)
      return fail("invalid international domain name");
    out.resize(static_cast<std::size_t>(length));
    if (out.empty()) return fail("invalid international domain name");
    return out;
  }
}

}  // namespace vurn::codec
