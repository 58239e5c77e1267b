/*
 * Builds the JSON answer about an update, in which an absent date or body appears as null rather
 * than being left out.
 */
#include "update/update_metadata.h"

namespace vurn::update {

Result<nlohmann::ordered_json> update_metadata(std::uint32_t rid, const UpdateRecord& record) {
  nlohmann::ordered_json date = nullptr;
  if (record.date) {
    // A date that cannot be formatted fails the whole answer instead of passing as null, which
    // would read as no date.
    auto text = format_rfc3339(*record.date);
    if (!text) return fail(text.error());
    date = *text;
  }
  nlohmann::ordered_json body = nullptr;
  if (record.body) body = *record.body;
  return nlohmann::ordered_json{
      {"rid", rid},
      {"currentVersion", record.current_version},
      {"version", record.version},
      {"date", std::move(date)},
      {"body", std::move(body)},
      {"rawJson", record.raw_json},
  };
}

}  // namespace vurn::update
