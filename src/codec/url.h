// URL parsing after the WHATWG URL Standard (absolute URLs, no base), as far
// as the program needs it: scheme, credentials, host, port, path, query and
// fragment, and the serialisation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace vurn::codec {

struct Url {
  std::string href;    // the full serialisation
  std::string scheme;  // lower case, without ':'
  std::string username;
  std::string password;
  // The serialised host: lower case, ASCII (IDNA), IPv6 in brackets. None
  // for URLs without a host (about:blank, data:, mailto:).
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;  // none for the scheme's default
  std::string path;
  std::optional<std::string> query;     // without '?'
  std::optional<std::string> fragment;  // without '#'

  // The host, or "" for a URL without one.
  std::string host_or_empty() const { return host.value_or(std::string()); }
};

Result<Url> parse_url(std::string_view input);

}  // namespace vurn::codec
