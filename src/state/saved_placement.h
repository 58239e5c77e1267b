// Whether a saved window rectangle still lies on an attached monitor, so that
// restoring its position cannot put the window out of sight.
#pragma once

#include <span>

#include "shell/geometry.h"
#include "state/geometry_record.h"

namespace vurn::state {

// True when some monitor's full area holds at least one corner of the
// rectangle at (`x`, `y`) with the record's size. A corner on a monitor's
// right or bottom edge lies outside it.
bool on_attached_monitor(const GeometryRecord& record, std::span<const shell::Monitor> monitors);

}  // namespace vurn::state
