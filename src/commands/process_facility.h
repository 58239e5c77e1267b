// The process facility: exit and restart on a page's request.
#pragma once

#include "app/facility.h"

namespace vurn::commands {

class ProcessFacility final : public app::Facility {
 public:
  std::string_view name() const override { return "process"; }
  // Both answer null first, for a page that is still there to read it, then
  // ask the event loop to stop: the usual shut-down runs.
  bool handle(bridge::Call& call) override;
};

}  // namespace vurn::commands
