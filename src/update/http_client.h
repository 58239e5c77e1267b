// The updater's HTTP client (libcurl): one GET per call, redirects followed,
// the body handed over chunk by chunk.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.h"

namespace vurn::update {

// Extra request headers, in order; names compare without regard to case.
using Headers = std::vector<std::pair<std::string, std::string>>;

// Header names compare without regard to ASCII case.
bool same_header_name(std::string_view a, std::string_view b);

// The headers with `Accept: value` added unless they already name one.
Headers with_default_accept(Headers headers, std::string_view value);

struct ClientOptions {
  // The whole request, body included; none: no limit.
  std::optional<std::chrono::milliseconds> timeout;
  // A transfer that receives nothing for this long fails, with or without a
  // timeout: a server that stops sending never holds a worker for good.
  std::chrono::seconds stall_limit{60};
  // No proxy at all, not even the system's; else this proxy for every
  // scheme; else the client's default handling.
  bool no_proxy = false;
  std::optional<std::string> proxy;
  bool accept_invalid_certs = false;
  bool accept_invalid_hostnames = false;
  // Redirects may lead to plain http only when this is set.
  bool allow_insecure_redirects = false;
  // Trusted in addition to the system's certificate authorities.
  std::string extra_trusted_cert_pem;
};

struct ResponseHead {
  long status = 0;
  std::optional<std::uint64_t> content_length;
};

struct BodyReader {
  // Called once, with the final response's head, before any chunk; false
  // stops before the body is read (not an error).
  std::function<bool(const ResponseHead&)> on_head;
  std::function<void(std::string_view chunk)> on_chunk;
  // A body announced or found to be longer fails the transfer; none: no
  // limit.
  std::optional<std::uint64_t> max_size;
};

// Fails with the client's message when the request cannot be sent or the
// body breaks off or outgrows the reader's limit, when the final response's
// Content-Length is not a length (its body may be incomplete; the head gives
// the length as none), and when the reader throws (e.g. out of memory).
Result<ResponseHead> http_get(const std::string& url, const Headers& headers,
                              const ClientOptions& options, const BodyReader& reader);

// The total a Content-Length value announces: an optional plus sign and
// decimal digits that fit in 64 bits, after surrounding blanks; else none.
std::optional<std::uint64_t> parse_content_length(std::string_view value);

}  // namespace vurn::update
