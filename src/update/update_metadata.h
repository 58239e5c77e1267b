// What the page's check answers about an update: its handle, the running and
// offered versions, the date, the notes and the manifest as received.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "support/result.h"
#include "update/update_record.h"

namespace vurn::update {

// Members in this order: rid, currentVersion, version, date, body, rawJson.
// Fails only when the date cannot be written.
Result<nlohmann::ordered_json> update_metadata(std::uint32_t rid, const UpdateRecord& record);

}  // namespace vurn::update
