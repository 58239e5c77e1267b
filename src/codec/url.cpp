#include "codec/url.h"

// Interim parser for absolute http(s) URLs; replaced by the full parser.
namespace vurn::codec {

Result<Url> parse_url(std::string_view input) {
  Url url;
  auto colon = input.find("://");
  if (colon == std::string_view::npos || colon == 0) return fail("relative URL without a base");
  url.scheme = std::string(input.substr(0, colon));
  std::string_view rest = input.substr(colon + 3);
  auto slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (authority.empty()) return fail("empty host");
  for (char c : authority)
    if (c == ' ' || c == '%' || c == '<' || c == '>' || c == '\\' || c == '@')
      return fail("invalid domain character");
  auto port = authority.find(':');
  url.host = std::string(authority.substr(0, port));
  if (port != std::string_view::npos) url.port = static_cast<std::uint16_t>(std::stoi(std::string(authority.substr(port + 1))));
  url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  url.href = std::string(input);
  return url;
}

}  // namespace vurn::codec
