/*
 * Decodes, checks and converts UTF-8 around one decoder, next_utf8_step. The loops here peel one
 * step at a time off the front of a view and differ in what they do with an ill-formed one: stop,
 * replace it or give up. They test for empty text before each step, because the decoder reads the
 * first byte unconditionally, and they end because a step is at least one byte long.
 */
#include "support/utf8.h"

#include <cstdint>

namespace vurn {
namespace {

// Does not catch surrogates, which UTF-8 must not contain; utf16_to_utf8 replaces unpaired ones
// before it calls this.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

Utf8Step next_utf8_step(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  // 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only start overlong forms of
  // ASCII, and leads above 0xF4 would pass U+10FFFF.
  if (lead < 0xC2 || lead > 0xF4) return {std::nullopt, 1};
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // Keeps the lead's payload bits. For E2 82 AC the length is 3 and the mask 0x0F, which leaves 2;
  // the two continuation bytes then make it 0x82 and 0x20AC, the euro sign.
  char32_t value = lead & (0x7F >> length);
  // The second byte carries the limits against overlong forms, surrogates
  // and values above U+10FFFF.
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  for (std::size_t i = 1; i < length; ++i) {
    // `i` is the number of bytes accepted so far, so the offending byte is not consumed: E2 82 41
    // gives length 2, and the next step decodes 41 as "A".
    if (i >= text.size() || byte(i) < low || byte(i) > high) return {std::nullopt, i};
    value = value << 6 | (byte(i) & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {value, length};
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    auto step = next_utf8_step(text);
    if (!step.code_point) return false;
    text.remove_prefix(step.length);
  }
  return true;
}

std::string to_well_formed_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    auto step = next_utf8_step(text);
    if (step.code_point)
      out.append(text.substr(0, step.length));
    else
      out += "\xEF\xBF\xBD";
    text.remove_prefix(step.length);
  }
  return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  while (!text.empty()) {
    auto step = next_utf8_step(text);
    // One U+FFFD for each byte of an ill-formed sequence, not one for the
    // sequence: the conversion has always replaced byte by byte.
    text.remove_prefix(step.code_point ? step.length : 1);
    char32_t c = step.code_point.value_or(U'\uFFFD');
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give 0xD83D and the lower ten,
      // 0x200, give 0xDE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    // The bound keeps a high surrogate at the very end from looking past the text. The increment
    // inside the call consumes the low half, which the loop would otherwise meet again as
    // unpaired.
    if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      append_utf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      append_utf8(out, U'\uFFFD');
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

std::optional<std::string> bytes_from_byte_string(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  while (!text.empty()) {
    auto step = next_utf8_step(text);
    // "é" arrives as C3 A9, decodes to U+00E9 and leaves as the single byte E9.
    if (!step.code_point || *step.code_point > 0xFF) return std::nullopt;
    bytes += static_cast<char>(*step.code_point);
    text.remove_prefix(step.length);
  }
  return bytes;
}

}  // namespace vurn
