#include "codec/base64.h"

#include <algorithm>
#include <array>
#include <cstring>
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
// `offset` is where `in` stands in the whole text, for the errors. Returns
// the bytes written, or the first bad character's error.
Result<std::size_t> decode_groups(const unsigned char* in, std::size_t length, unsigned char* out,
                                  std::size_t offset = 0) {
  const auto& s = tables.shifted;
  unsigned char* o = out;
  for (std::size_t i = 0; i < length; i += 4, o += 3) {
    std::uint32_t w = s[0][in[i]] | s[1][in[i + 1]] | s[2][in[i + 2]] | s[3][in[i + 3]];
    if (w & bad_group) {
      std::size_t j = i;
      while (is_symbol(in[j])) ++j;
      return fail(invalid_symbol(in[j], offset + j));
    }
    o[0] = static_cast<unsigned char>(w >> 16);
    o[1] = static_cast<unsigned char>(w >> 8);
    o[2] = static_cast<unsigned char>(w);
  }
  return static_cast<std::size_t>(o - out);
}

// The last group: one to four characters, where padding may stand, at
// `offset` in the whole text. Returns the bytes written.
Result<std::size_t> decode_last_group(const unsigned char* group, std::size_t length,
                                      std::size_t offset, unsigned char* out) {
  std::uint32_t values[4] = {0, 0, 0, 0};
  std::size_t symbols = 0, pads = 0, first_pad = 0;
  unsigned char last = 0;
  for (std::size_t k = 0; k < length; ++k) {
    unsigned char c = group[k];
    if (c == padding) {
      if (k < 2) return fail(invalid_symbol(c, offset + k));
      if (pads++ == 0) first_pad = offset + k;
      continue;
    }
    if (pads > 0) return fail(invalid_symbol(padding, first_pad));
    if (!is_symbol(c)) return fail(invalid_symbol(c, offset + k));
    values[symbols++] = tables.value[c];
    last = c;
  }
  if (symbols < 2) return fail(invalid_length(offset + symbols));
  if ((symbols + pads) % 4 != 0) return fail(invalid_padding());

  std::uint32_t w = values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3];
  std::size_t bytes = symbols * 6 / 8;
  std::uint32_t beyond_data = 0xFFFFFFu >> (8 * bytes);
  if (w & beyond_data) return fail(invalid_last_symbol(last, offset + symbols - 1));
  for (std::size_t b = 0; b < bytes; ++b) out[b] = static_cast<unsigned char>(w >> (16 - 8 * b));
  return bytes;
}

// Whether every character is in the alphabet ('=' is not), sixteen at a
// time: several times faster than decoding, which only a text that fails
// this needs, to name the first bad character.
bool all_symbols(const unsigned char* in, std::size_t length) {
  using Bytes16 = unsigned char __attribute__((vector_size(16)));
  Bytes16 bad{};
  std::size_t i = 0;
  for (; i + 16 <= length; i += 16) {
    Bytes16 c;
    std::memcpy(&c, in + i, 16);
    auto ok = ((Bytes16)(c - 'A') < 26) | ((Bytes16)(c - 'a') < 26) | ((Bytes16)(c - '0') < 10) |
              (c == '+') | (c == '/');
    bad |= (Bytes16)~ok;
  }
  unsigned char any = 0;
  for (int k = 0; k < 16; ++k) any |= bad[k];
  for (; i < length; ++i) any |= !is_symbol(in[i]);
  return any == 0;
}

// Where the last group starts in a text of `n` characters (n > 0): it holds
// one to four of them, and may hold padding even when complete.
std::size_t last_group_start(std::size_t n) { return n - (n % 4 == 0 ? 4 : n % 4); }

// A stray character at the very end (a line break, say) is named before
// anything else.
Result<void> check_stray_end(unsigned char end, std::size_t n) {
  if (n % 4 == 1 && end != padding && !is_symbol(end)) return fail(invalid_symbol(end, n - 1));
  return {};
}

}  // namespace

namespace {

// Decodes the n characters at `in` (n > 0) into `out`; returns the bytes
// written.
Result<std::size_t> decode_into(const unsigned char* in, std::size_t n, unsigned char* out) {
  if (auto end = check_stray_end(in[n - 1], n); !end) return fail(end.error());
  const std::size_t last_group = last_group_start(n);
  auto head = decode_groups(in, last_group, out);
  if (!head) return fail(head.error());
  auto tail = decode_last_group(in + last_group, n - last_group, last_group, out + *head);
  if (!tail) return fail(tail.error());
  return *head + *tail;
}

// Decodes pieces that together make one text, through a buffer of its own.
// A group may straddle two pieces (or more, when pieces are tiny): its
// characters are gathered first.
class PieceDecoder {
 public:
  PieceDecoder(std::size_t n, const Base64Sink& sink)
      : last_group_(last_group_start(n)), sink_(sink) {
    buffer_.resize(chunk_chars / 4 * 3);
  }

  Result<void> feed(std::string_view piece) {
    const auto* in = reinterpret_cast<const unsigned char*>(piece.data());
    std::size_t length = piece.size();
    while (length > 0) {
      if (at_ >= last_group_) {
        std::memcpy(group_ + gathered_, in, length);  // at most the last 4
        gathered_ += length;
        at_ += length;
        return {};
      }
      // Up to the last group: whole groups straight from the piece, the
      // characters of a straddling group gathered first. Groups start at
      // multiples of 4, as the last one does, so a gathered group never
      // reaches into it.
      if (gathered_ > 0 || length < 4) {
        std::size_t take = std::min(length, 4 - gathered_);
        std::memcpy(group_ + gathered_, in, take);
        gathered_ += take;
        at_ += take;
        in += take;
        length -= take;
        if (gathered_ == 4) {
          if (auto ok = decode(group_, 4, at_ - 4); !ok) return ok;
          gathered_ = 0;
        }
        continue;
      }
      std::size_t take = std::min({length, last_group_ - at_, chunk_chars}) / 4 * 4;
      if (auto ok = decode(in, take, at_); !ok) return ok;
      at_ += take;
      in += take;
      length -= take;
    }
    return {};
  }

  Result<std::size_t> finish() {
    if (filled_ + 3 > buffer_.size())
      if (auto ok = flush(); !ok) return fail(ok.error());
    auto tail = decode_last_group(group_, gathered_, last_group_, buffer_out());
    if (!tail) return fail(tail.error());
    filled_ += *tail;
    if (auto ok = flush(); !ok) return fail(ok.error());
    return written_;
  }

 private:
  // Output for a chunk of input characters at a time: small enough to stay
  // in the processor's cache, large enough that a file takes few writes.
  static constexpr std::size_t chunk_chars = 256u << 10;

  unsigned char* buffer_out() { return reinterpret_cast<unsigned char*>(buffer_.data()) + filled_; }

  Result<void> decode(const unsigned char* in, std::size_t length, std::size_t offset) {
    if (filled_ + length / 4 * 3 > buffer_.size())
      if (auto ok = flush(); !ok) return ok;
    auto bytes = decode_groups(in, length, buffer_out(), offset);
    if (!bytes) return fail(bytes.error());
    filled_ += *bytes;
    return {};
  }

  Result<void> flush() {
    if (filled_ > 0 && sink_)
      if (auto ok = sink_(std::string_view(buffer_.data(), filled_)); !ok) return ok;
    written_ += filled_;
    filled_ = 0;
    return {};
  }

  const std::size_t last_group_;
  const Base64Sink& sink_;
  std::string buffer_;
  std::size_t filled_ = 0, written_ = 0;
  std::size_t at_ = 0;  // characters fed so far
  unsigned char group_[4] = {};
  std::size_t gathered_ = 0;
};

// Only the number of bytes is wanted: when every character before the last
// group is in the alphabet, that number and any error come from the last
// group alone. None when a character before it is not: the decoder then
// finds and names the first.
std::optional<Result<std::size_t>> count_valid_pieces(std::span<const std::string_view> pieces,
                                                      std::size_t n) {
  const std::size_t last_group = last_group_start(n);
  unsigned char group[4] = {};
  std::size_t at = 0;
  for (auto piece : pieces) {
    const auto* in = reinterpret_cast<const unsigned char*>(piece.data());
    std::size_t head = at < last_group ? std::min(piece.size(), last_group - at) : 0;
    if (!all_symbols(in, head)) return std::nullopt;
    for (std::size_t k = head; k < piece.size(); ++k) group[at + k - last_group] = in[k];
    at += piece.size();
  }
  unsigned char out[3];
  auto tail = decode_last_group(group, n - last_group, last_group, out);
  if (!tail) return fail(tail.error());
  return last_group / 4 * 3 + *tail;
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

Result<std::size_t> decode_base64_pieces(std::span<const std::string_view> pieces,
                                         const Base64Sink& sink) {
  std::size_t n = 0;
  unsigned char end = 0;
  for (auto piece : pieces) {
    n += piece.size();
    if (!piece.empty()) end = static_cast<unsigned char>(piece.back());
  }
  if (n == 0) return 0;
  if (auto ok = check_stray_end(end, n); !ok) return fail(ok.error());
  if (!sink)
    if (auto counted = count_valid_pieces(pieces, n)) return *counted;
  PieceDecoder decoder(n, sink);
  for (auto piece : pieces)
    if (auto ok = decoder.feed(piece); !ok) return fail(ok.error());
  return decoder.finish();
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
