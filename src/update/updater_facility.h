// The updater facility: update settings and the page's update commands.
#pragma once

#include "app/facility.h"

namespace vurn::update {

class UpdaterFacility final : public app::Facility {
 public:
  std::string_view name() const override { return "updater"; }
};

}  // namespace vurn::update
