// The remote page pattern: the pages on the service host itself that the
// access policy treats as the dashboard — scheme https, exactly the service
// host, the service port (or the https default when none is set), any path,
// query and fragment. Subdomains, plain http and other ports never match;
// user information in the page URL plays no part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codec/url.h"
#include "support/result.h"

namespace vurn::policy {

class RemotePagePattern {
 public:
  // Fails when the host or port would not make a plain https origin.
  static Result<RemotePagePattern> build(std::string_view service_host,
                                         std::string_view service_port);

  // A pattern that no page matches.
  static RemotePagePattern nothing();

  bool matches(const codec::Url& url) const;
  // "https://<host>[:<port>]/*", for reading.
  const std::string& text() const { return text_; }

 private:
  RemotePagePattern() = default;

  bool matches_nothing_ = false;
  std::string host_;
  std::optional<std::uint16_t> port_;  // none: the https default
  std::string text_;
};

}  // namespace vurn::policy
