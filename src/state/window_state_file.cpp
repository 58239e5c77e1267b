/*
 * Turns geometry records into JSON text and back, and reads and writes the file that holds them.
 * One field list drives both directions, so the keys cannot drift apart between writer and reader.
 * Loading turns a missing, unreadable or malformed file into an empty set of records, while saving
 * reports its errors to the caller.
 */
#include "state/window_state_file.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "codec/json_reader.h"
#include "support/text.h"

namespace vurn::state {
namespace {

using nlohmann::json;

// Calls `visit(key, member)` for every field, in the file's key order.
template <class Record, class Visit>
void for_each_field(Record& r, Visit&& visit) {
  visit("width", r.width);
  visit("height", r.height);
  visit("x", r.x);
  visit("y", r.y);
  visit("prev_x", r.prev_x);
  visit("prev_y", r.prev_y);
  visit("maximized", r.maximized);
  visit("visible", r.visible);
  visit("decorated", r.decorated);
  visit("fullscreen", r.fullscreen);
}

// As a non-template this overload wins for bool; the template would print true as 1.
std::string value_text(bool value) { return value ? "true" : "false"; }
template <class Integer>
std::string value_text(Integer value) {
  return std::to_string(value);
}

void append_record(std::string& out, const GeometryRecord& record) {
  std::string_view separator = "";
  for_each_field(record, [&](std::string_view key, auto value) {
    out += separator;
    out += "    \"";
    out += key;
    out += "\": ";
    out += value_text(value);
    separator = ",\n";
  });
  out += "\n";
}

Result<void> read_value(const json& value, std::string_view key, bool& out) {
  if (!value.is_boolean()) return fail(fill("field `{}` is not a boolean", {key}));
  out = value.get<bool>();
  return {};
}

template <class Integer>
Result<void> read_value(const json& value, std::string_view key, Integer& out) {
  using limits = std::numeric_limits<Integer>;
  // A number written as 1.0 is refused too, as the library keeps it as floating point.
  if (!value.is_number_integer()) return fail(fill("field `{}` is not an integer", {key}));
  // The library holds parsed non-negative integers as unsigned, so 3000000000 is checked here: it
  // fits `width` but is over 2147483647, the largest `x`.
  if (value.is_number_unsigned()) {
    auto number = value.get<std::uint64_t>();
    if (number > std::uint64_t{limits::max()})
      return fail(fill("field `{}` is out of range", {key}));
    out = static_cast<Integer>(number);
    return {};
  }
  // A value of -1 comes through here: fine for `x`, but below the minimum of 0 for `width`.
  auto number = value.get<std::int64_t>();
  if (number < std::int64_t{limits::min()} || number > std::int64_t{limits::max()})
    return fail(fill("field `{}` is out of range", {key}));
  out = static_cast<Integer>(number);
  return {};
}

Result<GeometryRecord> parse_record(const json& value) {
  if (!value.is_object()) return fail("a record is not an object");
  GeometryRecord record;
  Result<void> status;
  for_each_field(record, [&](std::string_view key, auto& member) {
    // Keeps the first error: later fields are neither read nor allowed to overwrite it.
    if (!status) return;
    auto it = value.find(key);
    status =
        it == value.end() ? fail(fill("missing field `{}`", {key})) : read_value(*it, key, member);
  });
  if (!status) return fail(status.error());
  return record;
}

}  // namespace

std::string serialize_window_state(const GeometryRecords& records) {
  if (records.empty()) return "{}";
  std::string out = "{\n";
  std::size_t left = records.size();
  for (const auto& [label, record] : records) {
    out += "  ";
    // Dumping through the library quotes and escapes the label; with `replace`, invalid UTF-8
    // becomes a replacement character instead of raising an exception.
    out += json(label).dump(-1, ' ', false, json::error_handler_t::replace);
    out += ": {\n";
    append_record(out, record);
    // The count of records left is lowered before the test, so the last record gets no comma.
    out += --left > 0 ? "  },\n" : "  }\n";
  }
  out += "}";
  return out;
}

Result<GeometryRecords> parse_window_state(std::string_view text) {
  auto read = codec::read_json(text);
  if (!read) return fail("not valid JSON");
  const json& document = *read;
  if (!document.is_object()) return fail("not a JSON object");
  GeometryRecords records;
  for (const auto& [label, value] : document.items()) {
    auto record = parse_record(value);
    // One bad record rejects the whole text, and the records read before it are dropped.
    if (!record) return fail(record.error());
    records[label] = *record;
  }
  return records;
}

GeometryRecords load_window_state(const std::filesystem::path& config_dir) {
  std::ifstream in(config_dir / window_state_file_name, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return {};
  auto records = parse_window_state(text.str());
  return records ? std::move(*records) : GeometryRecords{};
}

Result<void> save_window_state(shell::System& system, const std::filesystem::path& config_dir,
                               const GeometryRecords& records) {
  // With an error code the call reports file system errors without throwing, and a directory that
  // already exists is no error.
  std::error_code error;
  std::filesystem::create_directories(config_dir, error);
  if (error) return fail(error.message());
  return system.replace_file(config_dir / window_state_file_name, serialize_window_state(records));
}

}  // namespace vurn::state
