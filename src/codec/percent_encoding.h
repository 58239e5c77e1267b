// Percent-encoding and -decoding of URL text, byte by byte over UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vurn::codec {

// The percent-encode sets of the URL rules: which bytes each part of a URL
// writes as "%XX".
enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

// Appends `byte` to `out`, as "%XX" when it belongs to `set`.
void append_encoded(std::string& out, unsigned char byte, EncodeSet set);
std::string percent_decode(std::string_view input);

}  // namespace vurn::codec
