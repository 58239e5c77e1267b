// The update check: ask the endpoints in order for a manifest, apply the
// version rule and pick the entry for this copy of the program.
#pragma once

#include <optional>

#include "support/result.h"
#include "update/update_record.h"
#include "update/updater.h"

namespace vurn::update {

// Blocks the calling task for the network requests. None: no update.
Result<std::optional<UpdateRecord>> check_for_update(const Updater& updater);

// The version text as it goes into an endpoint URL: control characters, DEL,
// '+' and every byte outside ASCII percent-encoded.
std::string encode_version_for_url(std::string_view version);

}  // namespace vurn::update
