// The updater facility: answers the update commands of the program's own
// pages and keeps their handles per web view.
#pragma once

#include "bridge/facility.h"
#include "bridge/page_host.h"
#include "update/app_updater.h"
#include "update/resource_table.h"

namespace vurn::update {

class UpdaterFacility final : public bridge::Facility {
 public:
  // Both outlive the facility.
  UpdaterFacility(const AppUpdater& updater, bridge::PageHost& pages)
      : updater_(updater), pages_(pages) {}

  std::string_view name() const override { return "updater"; }
  void add_commands(bridge::CommandTable& table) override;
  void on_window_destroyed(shell::Window& window) override;
  void on_pre_exit() override;

 private:
  const AppUpdater& updater_;
  bridge::PageHost& pages_;
  ResourceTable resources_;
};

}  // namespace vurn::update
