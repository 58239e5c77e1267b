// The external opener facility: opens URLs with the system's default handler,
// for pages (open_url) and for the navigation hand-off.
#pragma once

#include <string_view>

#include "app/facility.h"

namespace vurn::shell {
class System;
}

namespace vurn::commands {

class OpenerFacility final : public app::Facility {
 public:
  // With link interception on, the link-click handler goes into every page.
  explicit OpenerFacility(bool intercept_links) : intercept_links_(intercept_links) {}
  std::string_view name() const override { return "opener"; }
  Result<void> init(const app::AppHandle& app) override;
  std::vector<std::string> page_scripts() const override;

  // Opens `url` with the application the system associates with it (the
  // system browser for web pages); does not wait for it.
  Result<void> launch_in_system_browser(std::string_view url) const;

 private:
  bool intercept_links_;
  shell::System* system_ = nullptr;  // the application's, which outlives this
};

}  // namespace vurn::commands
