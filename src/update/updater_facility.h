// The updater facility: reads the updater settings once, at start-up, and
// refuses to start with settings it cannot use; answers the update commands
// of the program's own pages and keeps their handles per web view.
#pragma once

#include "app/facility.h"
#include "update/resource_table.h"
#include "update/updater_settings.h"

namespace vurn::update {

class UpdaterFacility final : public app::Facility {
 public:
  std::string_view name() const override { return "updater"; }
  Result<void> init(const app::AppHandle& app) override;
  bool handle(bridge::Call& call) override;
  void on_window_destroyed(shell::Window& window) override;
  void on_pre_exit() override;

  const UpdaterSettings& settings() const { return settings_; }

 private:
  UpdaterSettings settings_;
  ResourceTable resources_;
};

}  // namespace vurn::update
