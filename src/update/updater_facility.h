// The updater facility: reads the updater settings once, at start-up, and
// refuses to start with settings it cannot use.
#pragma once

#include "app/facility.h"
#include "update/updater_settings.h"

namespace vurn::update {

class UpdaterFacility final : public app::Facility {
 public:
  std::string_view name() const override { return "updater"; }
  Result<void> init(const app::AppHandle& app) override;

  const UpdaterSettings& settings() const { return settings_; }

 private:
  UpdaterSettings settings_;
};

}  // namespace vurn::update
