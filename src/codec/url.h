// URL parsing after the WHATWG URL Standard, for absolute URLs (there is no
// base URL): scheme, credentials, host, port, path, query and fragment, and
// the serialisation, so that a URL means here what it means in the web view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace vurn::codec {

struct Url {
  std::string href;      // the full serialisation
  std::string scheme;    // lower case, without ':'
  std::string username;  // percent-encoded
  std::string password;  // percent-encoded
  // The serialised host: lower case, ASCII (IDNA), IPv4 dotted, IPv6 in
  // brackets; empty for "file:///x". None for URLs without a host
  // (about:blank, data:, mailto:).
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;  // none for the scheme's default
  // The serialised path: "/a/b" or, for an opaque path, its text ("blank"
  // for about:blank).
  std::string path;
  bool opaque_path = false;
  std::optional<std::string> query;     // without '?'
  std::optional<std::string> fragment;  // without '#'

  // The host, or "" for a URL without one.
  std::string host_or_empty() const { return host.value_or(std::string()); }
};

Result<Url> parse_url(std::string_view input);

}  // namespace vurn::codec
