// The process facility: exit and restart on a page's request.
#pragma once

#include "app/facility.h"

namespace vurn::commands {

class ProcessFacility final : public app::Facility {
 public:
  std::string_view name() const override { return "process"; }
};

}  // namespace vurn::commands
