/*
 * Hands URLs to the system, for a page through open_url and for other code through
 * launch_in_system_browser. A page's call is read into an OpenUrl and passes the policy's opener
 * check before the system sees it; the direct launch makes no check of its own.
 */
#include "commands/opener_facility.h"

#include "bridge/arguments.h"
#include "generated/embedded.h"
#include "shell/system.h"

namespace vurn::commands {

std::vector<std::string> OpenerFacility::page_scripts() const {
  if (!intercept_links_) return {};
  const auto& script = embedded::script_link_click;
  return {std::string(script.begin(), script.end())};
}

Result<OpenerFacility::OpenUrl> OpenerFacility::read_open_url(const bridge::Call& call) {
  auto url = bridge::read_string(call, "url");
  if (!url) return fail(url.error());
  auto with = bridge::read_optional_string(call, "with");
  if (!with) return fail(with.error());
  return OpenUrl{std::move(*url), std::move(*with)};
}

void OpenerFacility::add_commands(bridge::CommandTable& table) {
  // The handler captures this, so the facility has to outlive the table's use of it.
  table.add<OpenUrl>(bridge::plugin_command_key(name(), "open_url"), bridge::RunsOn::main_thread,
                     read_open_url,
                     [this](OpenUrl request, bridge::Call& call) { open_url(request, call); });
}

void OpenerFacility::open_url(const OpenUrl& request, bridge::Call& call) const {
  // Unset selects the default handler. When set, it is a view into request.with, so request must
  // live until the system call returns.
  std::optional<std::string_view> program;
  if (request.with) program = *request.with;
  if (auto allowed = policy_->opener_allows(request.url, program); !allowed)
    return call.responder.reject(allowed.error());
  auto opened = program ? system_.open_with_system(request.url, program)
                        : launch_in_system_browser(request.url);
  if (!opened) return call.responder.reject(opened.error());
  call.responder.resolve(nullptr);
}

Result<void> OpenerFacility::launch_in_system_browser(std::string_view url) const {
  return system_.open_with_system(url, std::nullopt);
}

}  // namespace vurn::commands
