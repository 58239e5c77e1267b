/*
 * Looks up members of a parsed JSON object and turns them into C++ values or into an error that
 * names the key, the type found and the type expected. The optional readers share one lookup that
 * treats null like an absent member, while the required reader does its own, so that null is a
 * type error there.
 */
#include "codec/json_fields.h"

#include "support/text.h"

namespace vurn::codec::json {

Error invalid_type(std::string_view key, const nlohmann::json& value, std::string_view expected) {
  return fill("invalid type for `{}`: {}, expected {}", {key, value.type_name(), expected});
}

Result<void> expect_object(const nlohmann::json& value, std::string_view what) {
  if (!value.is_object())
    return fail(fill("invalid type: {}, expected {}", {value.type_name(), what}));
  return {};
}

// The pointer refers into `object` and is valid only as long as that value is neither changed nor
// destroyed. On a value that is no object, find() yields end(), so the member counts as absent.
const nlohmann::json* optional_member(const nlohmann::json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

Result<std::optional<std::string>> optional_string(const nlohmann::json& object,
                                                   std::string_view key) {
  const auto* value = optional_member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) return fail(invalid_type(key, *value, "a string"));
  return value->get<std::string>();
}

Result<std::string> required_string(const nlohmann::json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end()) return fail(fill("missing field `{}`", {key}));
  if (!it->is_string()) return fail(invalid_type(key, *it, "a string"));
  return it->get<std::string>();
}

Result<std::optional<bool>> optional_bool(const nlohmann::json& object, std::string_view key) {
  const auto* value = optional_member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) return fail(invalid_type(key, *value, "a boolean"));
  return value->get<bool>();
}

Result<std::optional<std::vector<std::string>>> optional_strings(const nlohmann::json& object,
                                                                 std::string_view key) {
  const auto* value = optional_member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_array()) return fail(invalid_type(key, *value, "an array of strings"));
  std::vector<std::string> out;
  for (const auto& item : *value) {
    // One wrong element fails the whole array, and a null element is not skipped. The message
    // gives the element's type, not the array's.
    if (!item.is_string()) return fail(invalid_type(key, item, "a string"));
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace vurn::codec::json
