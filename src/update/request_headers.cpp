/*
 * Checks header pairs, then merges them into a list or passes them on. Both entry points use the
 * same check and stop at the first bad pair, so a caller gets a full list or an error, never a
 * part.
 */
#include "update/request_headers.h"

#include <algorithm>

namespace vurn::update {
namespace {

// Letters, digits and fifteen marks; a space, a colon or a byte above 0x7F is refused.
bool is_token_char(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Control characters would end the header line or smuggle another one in.
bool is_value_char(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7F); }

Result<void> check_header(const std::pair<std::string, std::string>& header) {
  const auto& [name, value] = header;
  // The empty name needs its own test because all_of is true for an empty range; an empty value
  // passes for that very reason.
  if (name.empty() || !std::all_of(name.begin(), name.end(), is_token_char))
    return fail("invalid HTTP header name");
  if (!std::all_of(value.begin(), value.end(), is_value_char))
    return fail("failed to parse header value");
  return {};
}

}  // namespace

Result<Headers> set_headers(Headers base, const Headers& pairs) {
  for (const auto& pair : pairs) {
    if (auto ok = check_header(pair); !ok) return fail(ok.error());
    // The search also covers pairs added earlier in this loop: X-A: 1 followed by x-a: 2 leaves
    // only x-a: 2, in the first one's place.
    auto same = std::find_if(base.begin(), base.end(), [&](const auto& header) {
      return same_header_name(header.first, pair.first);
    });
    if (same == base.end())
      base.push_back(pair);
    else
      *same = pair;
  }
  return base;
}

Result<Headers> checked_headers(const Headers& pairs) {
  for (const auto& pair : pairs)
    if (auto ok = check_header(pair); !ok) return fail(ok.error());
  return pairs;
}

}  // namespace vurn::update
