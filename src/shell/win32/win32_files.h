// Writing whole files through the Windows API, with the system's error texts.
#pragma once

#include <filesystem>
#include <string_view>

#include "support/result.h"

namespace vurn::shell::win32 {

// Writes a sibling, flushes it to the disk and moves it over `file` in one
// step; on failure the sibling is removed and `file` is as it was. Siblings
// that an interrupted replacement left behind are removed once old.
Result<void> replace_whole_file(const std::filesystem::path& file, std::string_view contents);

}  // namespace vurn::shell::win32
