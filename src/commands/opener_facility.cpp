#include "commands/opener_facility.h"

#include "app/application.h"
#include "bridge/arguments.h"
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

bool OpenerFacility::handle(bridge::Call& call) {
  if (call.command != "open_url") return false;
  auto url = bridge::take_string(call, "url");
  if (!url) {
    call.responder.reject(url.error());
    return true;
  }
  auto with = bridge::take_optional_string(call, "with");
  if (!with) {
    call.responder.reject(with.error());
    return true;
  }
  std::optional<std::string_view> program;
  if (*with) program = **with;
  auto allowed = call.app->settings().access_policy->opener_allows(*url, program);
  if (!allowed) {
    call.responder.reject(allowed.error());
    return true;
  }
  auto opened = program ? system_->open_with_system(*url, program) : launch_in_system_browser(*url);
  if (!opened)
    call.responder.reject(opened.error());
  else
    call.responder.resolve(nullptr);
  return true;
}

Result<void> OpenerFacility::launch_in_system_browser(std::string_view url) const {
  if (!system_) return fail("the external opener is not initialised");
  return system_->open_with_system(url, std::nullopt);
}

}  // namespace vurn::commands
