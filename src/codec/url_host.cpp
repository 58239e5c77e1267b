/*
 * Checks a URL's host and writes it in its normal form. Brackets lead to the IPv6 parser and
 * serialiser. A host of a scheme that is not special is only checked and escaped, while a domain
 * is percent-decoded, converted to ASCII, checked again and, if its last label is numeric, read as
 * an IPv4 address. Different spellings of one address thus end as the same text, which lets hosts
 * be compared as strings.
 */
#include "codec/url_host.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "codec/hex.h"
#include "codec/idna.h"
#include "codec/percent_encoding.h"
#include "support/utf8.h"

namespace vurn::codec {
namespace {

constexpr std::string_view invalid_ipv4 = "invalid IPv4 address";
constexpr std::string_view invalid_ipv6 = "invalid IPv6 address";

bool is_forbidden_host_byte(unsigned char b) {
  switch (b) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// Domains are tested after percent-decoding, so a '%' still there is a literal one and is refused,
// whereas an opaque host may contain it.
bool is_forbidden_domain_byte(unsigned char b) {
  return is_forbidden_host_byte(b) || b < 0x20 || b == '%' || b == 0x7F;
}

// Yields at least one part even for empty text, so callers may use back(). A trailing dot gives an
// empty last part. The parts are views into `text`.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

// One part of an IPv4 address: decimal, octal with a leading 0, hex with
// 0x. Values saturate above 2^32, which no valid address reaches.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  unsigned radix = 10;
  // "0x" alone is 0, since no digits need follow. A lone "0" stays decimal, "010" is 8, and "08"
  // fails the radix check below.
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : part) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    if (digit >= radix) return std::nullopt;
    // The cap keeps the product within 64 bits for input of any length, and it exceeds every limit
    // that parse_ipv4 applies.
    value = std::min<std::uint64_t>(value * radix + digit, std::uint64_t{1} << 40);
  }
  return value;
}

// A domain whose last label is a number is meant as an IPv4 address.
bool ends_in_a_number(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return parse_ipv4_number(last).has_value();
}

std::string serialise_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift) out += '.';
  }
  return out;
}

Result<std::string> parse_ipv4(std::string_view text) {
  auto parts = split_dots(text);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return fail(std::string(invalid_ipv4));
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return fail(std::string(invalid_ipv4));
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return fail(std::string(invalid_ipv4));
  // The last number fills all the bytes that the others leave.
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size()))))
    return fail(std::string(invalid_ipv4));
  // For "127.1" the limit above is 1 << 24, and the sum is 1 + (127 << 24), that is 127.0.0.1.
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return serialise_ipv4(static_cast<std::uint32_t>(address));
}

using Ipv6 = std::array<std::uint16_t, 8>;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the dotted IPv4 tail of an IPv6 address into two pieces.
bool parse_ipv4_in_ipv6(std::string_view text, std::size_t& p, Ipv6& address, std::size_t& piece) {
  int numbers_seen = 0;
  while (p < text.size()) {
    if (numbers_seen > 0) {
      if (text[p] != '.' || numbers_seen >= 4) return false;
      ++p;
    }
    if (p >= text.size() || !is_digit(text[p])) return false;
    // Means that no digit has been read, which tells a plain "0" from a leading zero.
    int value = -1;
    while (p < text.size() && is_digit(text[p])) {
      if (value == 0) return false;  // no leading zeros
      value = (value < 0 ? 0 : value * 10) + (text[p] - '0');
      if (value > 255) return false;
      ++p;
    }
    // Two numbers share a piece: 1 and then 2 make 0x0001 and then 0x0102.
    address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + value);
    ++numbers_seen;
    if (numbers_seen == 2 || numbers_seen == 4) ++piece;
  }
  return numbers_seen == 4;
}

std::optional<Ipv6> parse_ipv6_address(std::string_view text) {
  Ipv6 address{};
  std::size_t piece = 0, p = 0;
  std::optional<std::size_t> compress;
  if (p < text.size() && text[p] == ':') {
    if (text.substr(p, 2) != "::") return std::nullopt;
    p += 2;
    // "::" stands for at least one zero piece, so one is counted here. `compress` is the index
    // after it, where the pieces to be moved begin.
    compress = ++piece;
  }
  while (p < text.size()) {
    if (piece == 8) return std::nullopt;
    if (text[p] == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && p < text.size() && hex_value(text[p]) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_value(text[p]));
      ++p;
      ++length;
    }
    if (p < text.size() && text[p] == '.') {
      // The dotted tail fills two pieces, so it can start at piece 6 at the latest.
      if (length == 0 || piece > 6) return std::nullopt;
      // The digits were read as hexadecimal but are decimal, so they are read again.
      p -= length;
      if (!parse_ipv4_in_ipv6(text, p, address, piece)) return std::nullopt;
      break;
    }
    if (p < text.size() && text[p] == ':') {
      ++p;
      // A single colon may not end the address: "1:" fails, while "1::" goes on to the compression
      // branch.
      if (p >= text.size()) return std::nullopt;
    } else if (p < text.size()) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // Moves the pieces read after "::" to the end, last one first, and leaves zeros in between.
    // For "::1" `compress` is 1 and `piece` is 2, so a single swap exchanges address[1] and
    // address[7].
    std::size_t swaps = piece - *compress;
    for (piece = 7; piece != 0 && swaps > 0; --piece, --swaps)
      std::swap(address[piece], address[*compress + swaps - 1]);
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialise_ipv6(const Ipv6& address) {
  // The first longest run of two or more zero pieces becomes "::".
  std::size_t best_start = 8, best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    // Being strict, this keeps the first of equally long runs, and the initial length of 1 leaves
    // a lone zero piece written out.
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j == i ? i + 1 : j;
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best_start) {
      // Unless the run is at the start, the piece before it has already written one of the two
      // colons.
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      unsigned digit = (address[i] >> shift) & 0xF;
      // The last digit, at shift 0, is written even if it is zero, so a zero piece reads "0".
      if (leading && digit == 0 && shift) continue;
      leading = false;
      out += digits[digit];
    }
    if (i != 7) out += ':';
  }
  return out + "]";
}

Result<std::string> parse_opaque_host(std::string_view input) {
  std::string out;
  for (char c : input) {
    auto b = static_cast<unsigned char>(c);
    if (is_forbidden_host_byte(b)) return fail("invalid host character");
    append_encoded(out, b, EncodeSet::c0_control);
  }
  return out;
}

// The forbidden bytes are looked for after decoding and mapping, as either may produce them:
// "a%2Fb" turns into "a/b" and is refused.
Result<std::string> parse_domain(std::string_view input) {
  auto ascii = domain_to_ascii(to_well_formed_utf8(percent_decode(input)));
  if (!ascii) return fail(ascii.error());
  for (char c : *ascii)
    if (is_forbidden_domain_byte(static_cast<unsigned char>(c)))
      return fail("invalid domain character");
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

}  // namespace

Result<std::string> parse_host(std::string_view input, bool special) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']')) return fail(std::string(invalid_ipv6));
    // Both brackets were found, and one character cannot be both, so the size is at least 2.
    auto address = parse_ipv6_address(input.substr(1, input.size() - 2));
    if (!address) return fail(std::string(invalid_ipv6));
    return serialise_ipv6(*address);
  }
  if (!special) return parse_opaque_host(input);
  return parse_domain(input);
}

// A host is not a subdomain of itself, and "badexample.com" is none of "example.com", as the byte
// before the suffix must be a dot. Case matters, so both are expected in serialised form.
bool is_subdomain_of(std::string_view host, std::string_view base) {
  // Compared without forming "." + base.
  return host.size() > base.size() && host.ends_with(base) &&
         host[host.size() - base.size() - 1] == '.';
}

}  // namespace vurn::codec
