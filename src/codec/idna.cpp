#include "codec/idna.h"

#include <algorithm>

#include "codec/idna_unicode.h"

namespace vurn::codec {
namespace {

// Plain ASCII names without A-labels need only lower-casing: every ASCII
// character maps to itself or its lower case, and none of the remaining
// checks (bidi, joiners, A-label decoding) can apply to them.
bool needs_only_lower_casing(std::string_view domain) {
  for (std::size_t label = 0; label <= domain.size();) {
    std::size_t end = std::min(domain.find('.', label), domain.size());
    std::string_view text = domain.substr(label, end - label);
    if (text.size() >= 4 && (text[0] | 0x20) == 'x' && (text[1] | 0x20) == 'n' && text[2] == '-' &&
        text[3] == '-')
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
  auto ascii = unicode_domain_to_ascii(domain);
  if (!ascii || ascii->empty()) return fail("invalid international domain name");
  return *ascii;
}

}  // namespace vurn::codec
