// Reading members of JSON documents (the updater's settings and manifest, the
// file dialog helper's messages) with the reader's messages for a missing or
// mistyped member. A null member counts as absent where the member is
// optional.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace vurn::codec::json {

// Fails unless `value` is an object; `what` names it in the message.
Result<void> expect_object(const nlohmann::json& value, std::string_view what);

Result<std::string> required_string(const nlohmann::json& object, std::string_view key);
Result<std::optional<std::string>> optional_string(const nlohmann::json& object,
                                                   std::string_view key);
Result<std::optional<bool>> optional_bool(const nlohmann::json& object, std::string_view key);
Result<std::optional<std::vector<std::string>>> optional_strings(const nlohmann::json& object,
                                                                 std::string_view key);
// The member if present and not null.
const nlohmann::json* optional_member(const nlohmann::json& object, std::string_view key);

Error invalid_type(std::string_view key, const nlohmann::json& value, std::string_view expected);

}  // namespace vurn::codec::json
