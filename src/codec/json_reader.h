// The one way JSON from outside the program is read (page calls, the update
// feed, the geometry file, the file dialog helper's messages): nlohmann's
// parser, with the nesting depth bounded before any deeper value is built.
// nlohmann parses and destroys without recursion, but copying, converting,
// comparing and dumping a value recurse once per level, so a document of a
// few hundred kilobytes of '[' would end the program on any thread's stack.
// Header-only: the file dialog helper, which has no core library, uses it too.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "support/result.h"

namespace vurn::codec {

// Far deeper than any document the program exchanges, and shallow enough
// that walking a value recursively needs only a few tens of kilobytes.
inline constexpr int max_json_depth = 128;

inline std::string json_too_deep_text() {
  return "JSON nested deeper than " + std::to_string(max_json_depth) + " levels";
}

// Parses `text` as one JSON document. Fails with the parser's message, or
// with json_too_deep_text() as soon as an array or object would open below
// `max_json_depth` enclosing ones; the rest of the text is not read then.
template <class Json = nlohmann::json>
Result<Json> read_json(std::string_view text) {
  // Thrown out of the parse callback: stops the parser at once, so a long
  // run of '[' costs nothing beyond the limit.
  struct TooDeep {};
  using Event = typename Json::parse_event_t;
  auto bound_depth = [](int depth, Event event, Json&) {
    if ((event == Event::object_start || event == Event::array_start) && depth >= max_json_depth)
      throw TooDeep{};
    return true;
  };
  try {
    return Json::parse(text, bound_depth);
  } catch (const TooDeep&) {
    return fail(json_too_deep_text());
  } catch (const nlohmann::json::exception& e) {  // syntax, and numbers out of range
    return fail(e.what());
  }
}

}  // namespace vurn::codec
