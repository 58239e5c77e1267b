// Extracting an update archive (libzip) into a directory, and nowhere else.
#pragma once

#include <filesystem>
#include <string_view>

#include "support/result.h"

namespace vurn::update {

// Extracts every entry of the archive in `bytes` under `dir`, which exists.
// Entries that would land outside it (absolute paths, ".." components,
// symbolic links) fail the whole archive before anything is written.
Result<void> extract_zip(std::string_view bytes, const std::filesystem::path& dir);

}  // namespace vurn::update
