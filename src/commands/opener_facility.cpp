#include "commands/opener_facility.h"

#include "app/application.h"
#include "generated/embedded.h"

namespace vurn::commands {

Result<void> OpenerFacility::init(const app::AppHandle& app) {
  system_ = &app->system();
  return {};
}

std::vector<std::string> OpenerFacility::page_scripts() const {
  if (!intercept_links_) return {};
  const auto& script = embedded::script_link_click;
  return {std::string(script.begin(), script.end())};
}

Result<void> OpenerFacility::launch_in_system_browser(std::string_view url) const {
  if (!system_) return fail("the external opener is not initialised");
  return system_->open_with_system(url, std::nullopt);
}

}  // namespace vurn::commands
