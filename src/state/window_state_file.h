// The geometry file: all records in one pretty-printed JSON object keyed by
// window label, in the configuration directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/system.h"
#include "state/geometry_record.h"
#include "support/result.h"

namespace vurn::state {

inline constexpr std::string_view window_state_file_name = ".window-state.json";

// Two-space indentation, keys in record order, no newline after the final
// brace.
std::string serialize_window_state(const GeometryRecords& records);

// Every record needs all ten keys with values of the right type and range;
// unknown keys are skipped. Any fault makes the whole text unusable.
Result<GeometryRecords> parse_window_state(std::string_view text);

// The records of the file in `config_dir`; none when it is missing or
// unusable.
GeometryRecords load_window_state(const std::filesystem::path& config_dir);

// Creates `config_dir` with its parents and replaces the file there as one
// step, so that an interrupted save leaves the previous file.
Result<void> save_window_state(shell::System& system, const std::filesystem::path& config_dir,
                               const GeometryRecords& records);

}  // namespace vurn::state
