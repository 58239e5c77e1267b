// The geometry facility: restores and saves the windows' size, position and state.
#pragma once

#include "app/facility.h"

namespace vurn::state {

class WindowStateFacility final : public app::Facility {
 public:
  std::string_view name() const override { return "window-state"; }
};

}  // namespace vurn::state
