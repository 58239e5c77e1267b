// The host of a URL: a domain, an IPv4 or IPv6 address, or for schemes that
// are not special an opaque host, each in its serialised form.
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace vurn::codec {

// Parses `input` (the text between the authority's start and its end or
// port) into the serialised host: domains lower case in ASCII, IPv4 in
// dotted decimal, IPv6 compressed and in brackets; opaque hosts
// percent-encoded.
Result<std::string> parse_host(std::string_view input, bool special);

// Whether `host` ends in "." + `base`: a subdomain of `base`, not `base`
// itself.
bool is_subdomain_of(std::string_view host, std::string_view base);

// Whether `host` is `base` or one of its subdomains.
inline bool is_within_host(std::string_view host, std::string_view base) {
  return host == base || is_subdomain_of(host, base);
}

}  // namespace vurn::codec
