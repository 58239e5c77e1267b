// Downloading an update package into memory and verifying its signature
// before anyone may use the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "support/result.h"
#include "update/update_record.h"

namespace vurn::update {

struct DownloadCallbacks {
  // Before each chunk is kept: its length and the announced total, if any.
  std::function<void(std::size_t chunk_length, std::optional<std::uint64_t> total)> on_chunk;
  // Once the body is complete, before the signature is verified.
  std::function<void()> on_finished;
};

// The verified package bytes. Blocks the calling task; the callbacks run on
// it, in chunk order.
Result<std::string> download_update(const UpdateRecord& record, const DownloadCallbacks& callbacks);

}  // namespace vurn::update
