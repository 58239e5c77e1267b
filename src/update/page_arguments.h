// Arguments of the updater's page commands that the bridge's own decoders do
// not cover: header pairs and timeouts. Failures carry the bridge's
// invalid-argument text.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "bridge/call.h"
#include "support/result.h"
#include "update/http_client.h"

namespace vurn::update {

// An array of [name, value] string pairs; none when absent or null. The
// names and values are not checked here.
Result<std::optional<Headers>> read_optional_header_pairs(const bridge::Call& call,
                                                          std::string_view key);

// A whole number of milliseconds; none when absent or null.
Result<std::optional<std::chrono::milliseconds>> read_optional_timeout(const bridge::Call& call,
                                                                       std::string_view key);

}  // namespace vurn::update
