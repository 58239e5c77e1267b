// The options a page gives its update check: extra headers, a timeout, a
// proxy, a target and whether downgrades count as updates.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "bridge/call.h"
#include "support/result.h"
#include "update/http_client.h"
#include "update/updater.h"

namespace vurn::update {

struct CheckOptions {
  std::optional<Headers> headers;  // pairs as given, not yet checked
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;  // as given, not yet parsed
  std::optional<std::string> target;
  bool allow_downgrades = false;
};

// The arguments `headers`, `timeout`, `proxy`, `target` and
// `allowDowngrades`, all optional, decoded in this order.
Result<CheckOptions> read_check_options(const bridge::Call& call);

// Applies the options in the order above. Fails, leaving the request unsent,
// on a header that cannot be sent ("invalid HTTP header name", "failed to
// parse header value") and on a proxy that is not a URL (the URL parser's
// message).
Result<void> apply_check_options(Updater& updater, const CheckOptions& options);

}  // namespace vurn::update
