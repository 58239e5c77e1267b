// The external opener facility: opens URLs with the system's default handler,
// for pages (open_url) and for the navigation hand-off.
#pragma once

#include "app/facility.h"

namespace vurn::commands {

class OpenerFacility final : public app::Facility {
 public:
  // With link interception on, the link-click handler goes into every page.
  explicit OpenerFacility(bool intercept_links) : intercept_links_(intercept_links) {}
  std::string_view name() const override { return "opener"; }

 private:
  bool intercept_links_;
};

}  // namespace vurn::commands
