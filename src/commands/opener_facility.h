// The external opener facility: opens URLs with the system's default handler,
// for pages (open_url) and for the navigation hand-off.
#pragma once

#include <memory>
#include <string_view>

#include "bridge/facility.h"
#include "policy/access_policy.h"

namespace vurn::shell {
class System;
}

namespace vurn::commands {

class OpenerFacility final : public bridge::Facility {
 public:
  // With link interception on, the link-click handler goes into every page.
  // `system` outlives the facility.
  OpenerFacility(bool intercept_links, std::shared_ptr<const policy::AccessPolicy> policy,
                 shell::System& system)
      : intercept_links_(intercept_links), policy_(std::move(policy)), system_(system) {}

  std::string_view name() const override { return "opener"; }
  std::vector<std::string> page_scripts() const override;
  // open_url: `url` (required) and `with` (optional, a program's name), if
  // the opener's URL allow-list admits them; answers null once the handler
  // has been started.
  void add_commands(bridge::CommandTable& table) override;

  // Opens `url` with the application the system associates with it (the
  // system browser for web pages); does not wait for it. Any thread.
  Result<void> launch_in_system_browser(std::string_view url) const;

 private:
  struct OpenUrl {
    std::string url;
    std::optional<std::string> with;
  };
  static Result<OpenUrl> read_open_url(const bridge::Call& call);
  void open_url(const OpenUrl& request, bridge::Call& call) const;

  bool intercept_links_;
  std::shared_ptr<const policy::AccessPolicy> policy_;
  shell::System& system_;
};

}  // namespace vurn::commands
