/*
 * Turns two optional arguments of a page's call into typed values. Both readers keep three
 * outcomes apart: a failed result for a value of the wrong shape, an empty optional inside a
 * successful result when there is no value, and the value itself.
 */
#include "update/page_arguments.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "bridge/arguments.h"

namespace vurn::update {
namespace {

bool is_string_pair(const nlohmann::json& value) {
  return value.is_array() && value.size() == 2 && value[0].is_string() && value[1].is_string();
}

}  // namespace

Result<std::optional<Headers>> read_optional_header_pairs(const bridge::Call& call,
                                                          std::string_view key) {
  auto value = bridge::find_optional_argument(call, key);
  if (!value) return fail(value.error());
  // An empty array does not end here: it gives a present but empty list, which a caller can tell
  // from an argument left out.
  if (!*value) return std::optional<Headers>();
  const nlohmann::json& pairs = **value;
  if (!pairs.is_array())
    return fail(bridge::invalid_args(
        key, call.command, bridge::invalid_type(pairs, "a sequence of [name, value] pairs")));
  Headers headers;
  for (const auto& pair : pairs) {
    if (!is_string_pair(pair))
      return fail(bridge::invalid_args(
          key, call.command, bridge::invalid_type(pair, "a [name, value] pair of strings")));
    headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
  }
  return std::optional<Headers>(std::move(headers));
}

Result<std::optional<std::chrono::milliseconds>> read_optional_timeout(const bridge::Call& call,
                                                                       std::string_view key) {
  auto millis = bridge::read_optional_u64(call, key);
  if (!millis) return fail(millis.error());
  if (!*millis) return std::optional<std::chrono::milliseconds>();
  // Beyond the clock's range means no limit worth telling apart.
  constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The cap comes before the cast to a signed count, since 2^64-1 would otherwise turn into -1 ms;
  // it becomes 2^63-1 instead.
  return std::optional<std::chrono::milliseconds>(
      std::chrono::milliseconds(static_cast<std::int64_t>(std::min(**millis, most))));
}

}  // namespace vurn::update
