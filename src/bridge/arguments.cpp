/*
 * Reads values out of a command's arguments by key and words the errors for what does not fit.
 * Lookup goes through `find_argument`, which turns away a bytes payload and a missing key; the
 * typed readers then check the JSON type and copy or move the value out. The optional readers go
 * through `find_optional_argument` and treat absent and null alike. Argument errors name both the
 * key and the command.
 */
#include "bridge/arguments.h"

#include <charconv>
#include <limits>

#include "shell/window.h"
#include "support/text.h"

namespace vurn::bridge {
namespace {

std::string format_float(double value) {
  char buffer[64];
  // Without a format, `to_chars` writes the shortest text that reads back as the same double: 5.0
  // comes out as `5` and gets `.0` below, while 1e300 comes out as `1e+300` and stays. The `n` in
  // the search spares `inf` and `nan`.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  // Integral values keep a decimal point, so 5.0 never reads as an integer.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string reason_for(const Call& call, std::string_view key, std::string_view reason) {
  return invalid_args(key, call.command, reason);
}

// The library's integer test is also true for unsigned values, so the unsigned case has to come
// first. For `i32`, a parsed 3000000000 is unsigned, exceeds 2147483647 and is an invalid value;
// for `u32`, -1 is signed and fails the lower bound. A float is an invalid type even when
// integral, such as 5.0.
template <class Int>
Result<Int> to_integer(const Call& call, std::string_view key, const nlohmann::json& v,
                       std::string_view expected) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
      return static_cast<Int>(u);
    return fail(reason_for(call, key, invalid_value(v, expected)));
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    // The upper bound is compared as unsigned, and only for non-negative values: the largest `u64`
    // cast to `int64_t` would be -1 and turn each of them away.
    if (i >= static_cast<std::int64_t>(std::numeric_limits<Int>::min()) &&
        (i < 0 || static_cast<std::uint64_t>(i) <=
                      static_cast<std::uint64_t>(std::numeric_limits<Int>::max())))
      return static_cast<Int>(i);
    return fail(reason_for(call, key, invalid_value(v, expected)));
  }
  return fail(reason_for(call, key, invalid_type(v, expected)));
}

// The string under `key`, in place.
Result<const std::string*> find_string(const Call& call, std::string_view key) {
  auto v = find_argument(call, key);
  if (!v) return fail(v.error());
  if (!(*v)->is_string()) return fail(reason_for(call, key, invalid_type(**v, "a string")));
  // Points into the call's arguments, so it is good only until they are changed or moved.
  return &(*v)->get_ref<const std::string&>();
}

}  // namespace

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return fill("invalid args `{}` for command `{}`: {}", {key, command, reason});
}

std::string describe_json(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return fill("boolean `{}`", {value.get<bool>() ? "true" : "false"});
    case nlohmann::json::value_t::number_integer:
      return fill("integer `{}`", {std::to_string(value.get<std::int64_t>())});
    case nlohmann::json::value_t::number_unsigned:
      return fill("integer `{}`", {std::to_string(value.get<std::uint64_t>())});
    case nlohmann::json::value_t::number_float:
      return fill("floating point `{}`", {format_float(value.get<double>())});
    case nlohmann::json::value_t::string:
      // A string sent apart from its call's JSON text may hold any bytes.
      return "string " + nlohmann::json(value.get<std::string>())
                             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case nlohmann::json::value_t::array:
      return "sequence";
    default:
      return "map";
  }
}

std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  return fill("invalid type: {}, expected {}", {describe_json(found), expected});
}

std::string invalid_value(const nlohmann::json& found, std::string_view expected) {
  return fill("invalid value: {}, expected {}", {describe_json(found), expected});
}

Result<const nlohmann::json*> find_argument(const Call& call, std::string_view key) {
  if (std::holds_alternative<RawBytes>(call.arguments))
    return fail(invalid_args(
        key, call.command,
        fill("command {} expected a value for key {} but the IPC call used a bytes payload",
             {call.command, key})));
  const auto& json = std::get<nlohmann::json>(call.arguments);
  // Arguments that are valid JSON but not an object, such as an array or null, hold no keys and
  // are reported as missing the key.
  if (json.is_object()) {
    auto it = json.find(key);
    if (it != json.end()) return &*it;
  }
  return fail(invalid_args(key, call.command,
                           fill("command {} missing required key {}", {call.command, key})));
}

Result<const nlohmann::json*> find_optional_argument(const Call& call, std::string_view key) {
  auto found = find_argument(call, key);
  if (found) return (*found)->is_null() ? nullptr : *found;
  // The lookup fails for two reasons. A bytes payload stays an error even for an optional
  // argument; what is left is a missing key, which becomes a null pointer.
  if (std::holds_alternative<RawBytes>(call.arguments)) return found;
  return nullptr;
}

Result<std::string> read_string(const Call& call, std::string_view key) {
  auto v = find_string(call, key);
  if (!v) return fail(v.error());
  return **v;
}

Result<std::string> extract_string(Call& call, std::string_view key) {
  // Checked through the const lookup first, so a failure leaves the arguments as they were. After
  // a success the key is still there with a moved-from string, so a second extraction would
  // succeed with unspecified text.
  if (auto found = find_string(call, key); !found) return fail(found.error());
  auto& json = std::get<nlohmann::json>(call.arguments);
  return std::move(json.find(key)->get_ref<std::string&>());
}

Result<TextParts> extract_text_parts(Call& call, std::string_view key) {
  if (auto found = find_string(call, key); !found) return fail(found.error());
  // Appending the key makes it a single token, so a key with a slash still matches: `a/b` equals
  // the pointer text `/a~1b`.
  const auto pointer = nlohmann::json::json_pointer() / std::string(key);
  for (auto& blob : call.blobs) {
    // The blobs' pointers were checked against the arguments already.
    if (nlohmann::json::json_pointer(blob.pointer) == pointer) return std::move(blob.parts);
  }
  TextParts parts;
  // The check at the top found a string, so this extraction succeeds; the whole text becomes the
  // only part.
  parts.emplace_back(*extract_string(call, key));
  return parts;
}

Result<std::optional<std::string>> read_optional_string(const Call& call, std::string_view key) {
  auto v = find_optional_argument(call, key);
  if (!v) return fail(v.error());
  // Absent or null gives an empty optional, which differs from a present empty string.
  if (!*v) return std::optional<std::string>();
  if (!(*v)->is_string()) return fail(reason_for(call, key, invalid_type(**v, "a string")));
  return std::optional<std::string>((*v)->get<std::string>());
}

Result<std::optional<bool>> read_optional_bool(const Call& call, std::string_view key) {
  auto v = find_optional_argument(call, key);
  if (!v) return fail(v.error());
  if (!*v) return std::optional<bool>();
  if (!(*v)->is_boolean()) return fail(reason_for(call, key, invalid_type(**v, "a boolean")));
  return std::optional<bool>((*v)->get<bool>());
}

Result<std::int32_t> read_i32(const Call& call, std::string_view key) {
  auto v = find_argument(call, key);
  if (!v) return fail(v.error());
  return to_integer<std::int32_t>(call, key, **v, "i32");
}

Result<std::uint32_t> read_u32(const Call& call, std::string_view key) {
  auto v = find_argument(call, key);
  if (!v) return fail(v.error());
  return to_integer<std::uint32_t>(call, key, **v, "u32");
}

Result<std::optional<std::uint64_t>> read_optional_u64(const Call& call, std::string_view key) {
  auto v = find_optional_argument(call, key);
  if (!v) return fail(v.error());
  if (!*v) return std::optional<std::uint64_t>();
  auto n = to_integer<std::uint64_t>(call, key, **v, "u64");
  if (!n) return fail(n.error());
  return std::optional<std::uint64_t>(*n);
}

Result<std::shared_ptr<shell::Window>> calling_window(const Call& call) {
  if (!call.window) return fail("the calling web view has no window");
  if (call.window->webview_count() != 1)
    return fail(fill("window `{}` holds more than one web view: the calling window is ambiguous",
                     {call.window->label()}));
  return call.window;
}

}  // namespace vurn::bridge
