// UTF-8 checks and the UTF-16 form that Windows interfaces take.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vurn::codec {

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// Ill-formed sequences become U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// The bytes of a text of one character per byte (each below U+0100), as
// scripts carry bytes in strings; nothing for a character above U+00FF or
// text that is not UTF-8.
std::optional<std::string> bytes_from_byte_string(std::string_view text);

}  // namespace vurn::codec
