/*
 * Escapes single bytes according to the part of the URL they go into, and turns escapes back into
 * bytes. The larger sets are built on the smaller ones, and '%' is in none of them, so escapes
 * already present in the text pass through encoding unchanged.
 */
#include "codec/percent_encoding.h"

#include "codec/hex.h"

namespace vurn::codec {
namespace {

bool in_query_set(unsigned char b) {
  return b < 0x20 || b > 0x7E || b == ' ' || b == '"' || b == '#' || b == '<' || b == '>';
}

bool in_path_set(unsigned char b) {
  return in_query_set(b) || b == '?' || b == '`' || b == '{' || b == '}';
}

bool in_encode_set(unsigned char b, EncodeSet set) {
  switch (set) {
    case EncodeSet::c0_control:
      return b < 0x20 || b > 0x7E;
    case EncodeSet::fragment:
      return b < 0x20 || b > 0x7E || b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
    case EncodeSet::query:
      return in_query_set(b);
    case EncodeSet::special_query:
      return in_query_set(b) || b == '\'';
    case EncodeSet::path:
      return in_path_set(b);
    case EncodeSet::userinfo:
      return in_path_set(b) || b == '/' || b == ':' || b == ';' || b == '=' || b == '@' ||
             (b >= '[' && b <= '^') || b == '|';
  }
  return true;
}

}  // namespace

void append_encoded(std::string& out, unsigned char byte, EncodeSet set) {
  if (!in_encode_set(byte, set)) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  append_percent_escape(out, byte);
}

// Malformed escapes such as "%zz" or a final "%4" are copied as they stand. Output is not scanned
// again, so "%2541" becomes "%41", not "A". The decoded bytes need not be valid UTF-8.
std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && hex_value(input[i + 1]) >= 0 &&
        hex_value(input[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
      continue;
    }
    out.push_back(input[i]);
  }
  return out;
}

}  // namespace vurn::codec
