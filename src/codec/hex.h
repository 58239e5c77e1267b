// Hexadecimal digits, as "%XX" escapes, IPv6 pieces and JSON "\uXXXX" escapes
// write them. Header only, so that programs that do not link the core can use
// it too.
#pragma once

#include <string>

namespace vurn::codec {

// The value of a hex digit of either case, or -1 for any other character.
constexpr int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the last `count` hex digits of `value`, upper-case.
inline void append_hex_digits(std::string& out, unsigned value, int count) {
  static constexpr char digits[] = "0123456789ABCDEF";
  for (int shift = 4 * (count - 1); shift >= 0; shift -= 4)
    out.push_back(digits[(value >> shift) & 0xF]);
}

// Appends `byte` as "%XX", upper-case.
inline void append_percent_escape(std::string& out, unsigned char byte) {
  out.push_back('%');
  append_hex_digits(out, byte, 2);
}

}  // namespace vurn::codec
