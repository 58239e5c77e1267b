/*
 * Builds the pattern for one https origin and compares page URLs with it. build brings the host
 * and port into canonical form once, so that matches needs only plain equality. The readable text
 * is made from the same values but plays no part in matching.
 */
#include "policy/remote_page_pattern.h"

#include <charconv>

#include "codec/url_host.h"
#include "support/text.h"

namespace vurn::policy {
namespace {

constexpr std::uint16_t https_default_port = 443;

}  // namespace

Result<RemotePagePattern> RemotePagePattern::build(std::string_view service_host,
                                                   std::string_view service_port) {
  auto invalid = [&] {
    return fail(
        fill("invalid remote page pattern for host {} and port {}", {service_host, service_port}));
  };
  // The host is read the way the pages' hosts are, so that both sides
  // compare in the same canonical form.
  auto host = codec::parse_host(service_host, /*special=*/true);
  if (service_host.empty() || !host) return invalid();
  RemotePagePattern pattern;
  pattern.host_ = std::move(*host);
  if (!service_port.empty()) {
    std::uint16_t port = 0;
    auto [end, error] =
        std::from_chars(service_port.data(), service_port.data() + service_port.size(), port);
    // Both checks are needed: "80a" parses as 80 but stops before the end of the text, and "70000"
    // does not fit in 16 bits.
    if (error != std::errc() || end != service_port.data() + service_port.size()) return invalid();
    // "443" is stored as none, just like an empty port, while "8443" is kept and also appears in
    // the text.
    if (port != https_default_port) pattern.port_ = port;
  }
  pattern.text_.append("https://").append(pattern.host_);
  if (pattern.port_) pattern.text_.append(":").append(std::to_string(*pattern.port_));
  pattern.text_.append("/*");
  return pattern;
}

RemotePagePattern RemotePagePattern::nothing() {
  RemotePagePattern pattern;
  pattern.matches_nothing_ = true;
  pattern.text_ = "(no page)";
  return pattern;
}

bool RemotePagePattern::matches(const codec::Url& url) const {
  return !matches_nothing_ && url.scheme == "https" && url.host == host_ && url.port == port_;
}

}  // namespace vurn::policy
