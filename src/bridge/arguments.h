// Decoding a command's JSON arguments, key by key, with the bridge's
// invalid-argument text for a missing or ill-typed value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/call.h"
#include "support/result.h"

namespace vurn::bridge {

// "invalid args `{key}` for command `{command}`: {reason}"
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);
// "invalid type: {found}, expected {expected}"
std::string invalid_type(const nlohmann::json& found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
std::string invalid_value(const nlohmann::json& found, std::string_view expected);
// What a JSON value is, in the reasons' words: null, boolean `true`, ...
std::string describe_json(const nlohmann::json& value);

// The value under `key`, or the invalid-argument text (bytes payload,
// missing key). Null counts as present.
Result<const nlohmann::json*> find_argument(const Call& call, std::string_view key);
// The same, but an absent key or null gives nullptr (optional arguments).
Result<const nlohmann::json*> find_optional_argument(const Call& call, std::string_view key);

// The read_ functions copy the value out of the arguments.
Result<std::string> read_string(const Call& call, std::string_view key);
// As read_string, but moving the text out of the arguments (they no longer
// hold it): for a command that owns its call and may receive large texts.
Result<std::string> extract_string(Call& call, std::string_view key);
// As extract_string, but as the parts the text came in when the page sent it
// apart (`Call::blobs`): for a command that reads large texts in parts.
Result<TextParts> extract_text_parts(Call& call, std::string_view key);
Result<std::optional<std::string>> read_optional_string(const Call& call, std::string_view key);
Result<std::optional<bool>> read_optional_bool(const Call& call, std::string_view key);
Result<std::int32_t> read_i32(const Call& call, std::string_view key);
Result<std::optional<std::uint64_t>> read_optional_u64(const Call& call, std::string_view key);
Result<std::uint32_t> read_u32(const Call& call, std::string_view key);

// The window of the calling web view; fails unless that web view is the only
// one of its window.
Result<std::shared_ptr<shell::Window>> calling_window(const Call& call);

}  // namespace vurn::bridge
