// The process facility: exit and restart on a page's request.
#pragma once

#include "bridge/facility.h"
#include "commands/process_control.h"

namespace vurn::commands {

class ProcessFacility final : public bridge::Facility {
 public:
  // `process` outlives the facility.
  explicit ProcessFacility(ProcessControl& process) : process_(process) {}

  std::string_view name() const override { return "process"; }
  // Both answer null first, for a page that is still there to read it, then
  // ask the event loop to stop: the usual shut-down runs.
  void add_commands(bridge::CommandTable& table) override;

 private:
  ProcessControl& process_;
};

}  // namespace vurn::commands
