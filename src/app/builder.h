// The shell builder: facilities in registration order, the command
// dispatcher and the setup step, assembled before anything runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/facility.h"
#include "bridge/call.h"
#include "support/result.h"

namespace vurn::app {

// Takes a call whose name has no "plugin:" prefix; returns false, leaving
// the call untouched, for a name it does not know.
using CommandDispatcher = std::function<bool(bridge::Call& call)>;
// Runs once on the main thread when the event loop starts.
using SetupStep = std::function<Result<void>(const AppHandle& app)>;

class Builder {
 public:
  Builder& facility(std::unique_ptr<Facility> facility) {
    facilities_.push_back(std::move(facility));
    return *this;
  }
  Builder& dispatcher(CommandDispatcher dispatcher) {
    dispatcher_ = std::move(dispatcher);
    return *this;
  }
  Builder& setup(SetupStep setup) {
    setup_ = std::move(setup);
    return *this;
  }

  // Registered names, in order.
  std::vector<std::string_view> facility_names() const {
    std::vector<std::string_view> names;
    for (const auto& f : facilities_) names.push_back(f->name());
    return names;
  }

 private:
  friend class Application;
  std::vector<std::unique_ptr<Facility>> facilities_;
  // The default dispatcher knows no command.
  CommandDispatcher dispatcher_ = [](bridge::Call&) { return false; };
  SetupStep setup_ = [](const AppHandle&) -> Result<void> { return {}; };
};

}  // namespace vurn::app
