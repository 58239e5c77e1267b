#include "codec/base64.h"

#include <array>
#include <cstdint>
#include <optional>

#include "support/large_pages.h"
#include "support/text.h"

namespace vurn::codec {
namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char padding = '=';
constexpr std::uint8_t no_symbol = 0xFF;
// Set in every shifted entry of a byte outside the alphabet, so that one test
// per group of four finds any of them.
constexpr std::uint32_t bad_group = 1u << 24;

struct DecodeTables {
  std::array<std::uint8_t, 256> value{};
  // value << 18, << 12, << 6 and << 0, for the four places of a group.
  std::array<std::array<std::uint32_t, 256>, 4> shifted{};
};

constexpr DecodeTables make_decode_tables() {
  DecodeTables t;
  t.value.fill(no_symbol);
  for (auto& place : t.shifted) place.fill(bad_group);
  for (std::uint32_t v = 0; v < alphabet.size(); ++v) {
    auto c = static_cast<unsigned char>(alphabet[v]);
    t.value[c] = static_cast<std::uint8_t>(v);
    for (int place = 0; place < 4; ++place) t.shifted[place][c] = v << (18 - 6 * place);
  }
  return t;
}

constexpr DecodeTables tables = make_decode_tables();

bool is_symbol(unsigned char c) { return tables.value[c] != no_symbol; }

Error invalid_symbol(unsigned char byte, std::size_t offset) {
  return fill("Invalid symbol {}, offset {}.", {std::to_string(byte), std::to_string(offset)});
}

Error invalid_length(std::size_t symbols) {
  return fill("Invalid input length: {}", {std::to_string(symbols)});
}

Error invalid_padding() { return "Invalid padding"; }

Error invalid_last_symbol(unsigned char byte, std::size_t offset) {
  return fill("Invalid last symbol {}, offset {}.", {std::to_string(byte), std::to_string(offset)});
}

// Full groups before the last one: '=' counts as outside the alphabet here.
// Returns the bytes written, or the first bad character's error.
Result<std::size_t> decode_groups(const unsigned char* in, std::size_t length, unsigned char* out) {
  const auto& s = tables.shifted;
  unsigned char* o = out;
  for (std::size_t i = 0; i < length; i += 4, o += 3) {
    std::uint32_t w = s[0][in[i]] | s[1][in[i + 1]] | s[2][in[i + 2]] | s[3][in[i + 3]];
    if (w & bad_group) {
      std::size_t j = i;
      while (is_symbol(in[j])) ++j;
      return fail(invalid_symbol(in[j], j));
    }
    o[0] = static_cast<unsigned char>(w >> 16);
    o[1] = static_cast<unsigned char>(w >> 8);
    o[2] = static_cast<unsigned char>(w);
  }
  return static_cast<std::size_t>(o - out);
}

// The last group (one to four characters starting at `start`), where padding
// may stand. Returns the bytes written.
Result<std::size_t> decode_last_group(const unsigned char* in, std::size_t start, std::size_t end,
                                      unsigned char* out) {
  std::uint32_t values[4] = {0, 0, 0, 0};
  std::size_t symbols = 0, pads = 0, first_pad = 0;
  unsigned char last = 0;
  for (std::size_t k = 0; start + k < end; ++k) {
    unsigned char c = in[start + k];
    if (c == padding) {
      if (k < 2) return fail(invalid_symbol(c, start + k));
      if (pads++ == 0) first_pad = start + k;
      continue;
    }
    if (pads > 0) return fail(invalid_symbol(padding, first_pad));
    if (!is_symbol(c)) return fail(invalid_symbol(c, start + k));
    values[symbols++] = tables.value[c];
    last = c;
  }
  if (symbols < 2) return fail(invalid_length(start + symbols));
  if ((symbols + pads) % 4 != 0) return fail(invalid_padding());

  std::uint32_t w = values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3];
  std::size_t bytes = symbols * 6 / 8;
  std::uint32_t beyond_data = 0xFFFFFFu >> (8 * bytes);
  if (w & beyond_data) return fail(invalid_last_symbol(last, start + symbols - 1));
  for (std::size_t b = 0; b < bytes; ++b) out[b] = static_cast<unsigned char>(w >> (16 - 8 * b));
  return bytes;
}

}  // namespace

namespace {

// Decodes the n characters at `in` into `out`, which may be `in` itself:
// every group is read before its bytes are written, and the bytes land
// behind what is still to be read. Returns the bytes written.
Result<std::size_t> decode_into(const unsigned char* in, std::size_t n, unsigned char* out) {
  const std::size_t rem = n % 4;
  // A stray character at the very end (a line break, say) is named first.
  if (rem == 1 && in[n - 1] != padding && !is_symbol(in[n - 1]))
    return fail(invalid_symbol(in[n - 1], n - 1));

  // The last group, even when complete, may hold padding.
  const std::size_t last_group = n - (rem == 0 ? 4 : rem);
  auto head = decode_groups(in, last_group, out);
  if (!head) return fail(head.error());
  auto tail = decode_last_group(in, last_group, n, out + *head);
  if (!tail) return fail(tail.error());
  return *head + *tail;
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  const std::size_t n = text.size();
  if (n == 0) return std::string();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  std::optional<Error> error;
  std::string out;
  out.resize_and_overwrite(n / 4 * 3 + 3, [&](char* buffer, std::size_t size) -> std::size_t {
    support::prefer_large_pages(buffer, size);
    auto written = decode_into(in, n, reinterpret_cast<unsigned char*>(buffer));
    if (!written) {
      error = written.error();
      return 0;
    }
    return *written;
  });
  if (error) return fail(std::move(*error));
  return out;
}

Result<std::string> decode_base64_in_place(std::string text) {
  if (text.empty()) return text;
  auto* data = reinterpret_cast<unsigned char*>(text.data());
  auto written = decode_into(data, text.size(), data);
  if (!written) return fail(written.error());
  // The buffer keeps its size: shrinking it would copy the bytes once more.
  text.resize(*written);
  return text;
}

std::string encode_base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t w = in[i] << 16 | in[i + 1] << 8 | in[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(w >> shift) & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest == 0) return out;
  std::uint32_t w = in[i] << 16 | (rest == 2 ? in[i + 1] << 8 : 0);
  out += alphabet[(w >> 18) & 63];
  out += alphabet[(w >> 12) & 63];
  out += rest == 2 ? alphabet[(w >> 6) & 63] : static_cast<char>(padding);
  out += static_cast<char>(padding);
  return out;
}

}  // namespace vurn::codec
