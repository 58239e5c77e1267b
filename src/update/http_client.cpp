/*
 * Handles the parts of HTTP headers that need no connection: comparing names, adding a default
 * Accept and reading a Content-Length. Letters are folded by hand for ASCII, so the process locale
 * has no say in which names match.
 */
#include "update/http_client.h"

#include <algorithm>
#include <charconv>

namespace vurn::update {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

bool same_header_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

Headers with_default_accept(Headers headers, std::string_view value) {
  bool named = std::any_of(headers.begin(), headers.end(),
                           [](const auto& h) { return same_header_name(h.first, "Accept"); });
  if (!named) headers.emplace_back("Accept", std::string(value));
  return headers;
}

std::optional<std::uint64_t> parse_content_length(std::string_view value) {
  auto first = value.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  value = value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
  // from_chars accepts no plus sign, so one is removed here, and the digit check below rejects
  // what is left of "++5" or "+-5". For example, " +42 " is trimmed to "+42", becomes "42" and
  // gives 42, while "+" alone gives none.
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty() ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t total = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), total);
  if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return total;
}

}  // namespace vurn::update
