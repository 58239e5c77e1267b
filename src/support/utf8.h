// UTF-8: the one decoder of the program, its checks and conversions, and the
// UTF-16 form that Windows interfaces take.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vurn {

// One step of decoding at the start of a non-empty text: the character and
// the bytes it takes, or, for an ill-formed sequence, no character and the
// length of its longest prefix that could start a well-formed sequence (at
// least one byte; a text decoder replaces that prefix with one U+FFFD).
struct Utf8Step {
  std::optional<char32_t> code_point;
  std::size_t length;
};
Utf8Step next_utf8_step(std::string_view text);

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// Replaces every ill-formed UTF-8 sequence with U+FFFD, as a text decoder does.
std::string to_well_formed_utf8(std::string_view text);

// Each byte that starts no well-formed sequence becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// The bytes of a text of one character per byte (each below U+0100), as
// scripts carry bytes in strings; nothing for a character above U+00FF or
// text that is not UTF-8.
std::optional<std::string> bytes_from_byte_string(std::string_view text);

}  // namespace vurn
