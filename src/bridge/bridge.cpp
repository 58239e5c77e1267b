#include "bridge/bridge.h"

#include <cstdio>

#include "app/application.h"
#include "bridge/call.h"
#include "bridge/command_key.h"
#include "bridge/invoke_key.h"
#include "bridge/transport.h"
#include "commands/app_commands.h"
#include "generated/embedded.h"
#include "policy/access_policy.h"
#include "shell/window.h"

namespace vurn::bridge {
namespace {

constexpr std::string_view key_placeholder = "@INVOKE_KEY@";

void report_wrong_key() {
  // Never the key itself, nor anything the page chose.
  std::fputs("refused a page call with a wrong invocation key\n", stderr);
}

}  // namespace

Bridge::Bridge() : invoke_key_(generate_invoke_key()) {}

std::string Bridge::page_script() const {
  std::string script(embedded::script_bridge.begin(), embedded::script_bridge.end());
  if (auto at = script.find(key_placeholder); at != std::string::npos)
    script.replace(at, key_placeholder.size(), invoke_key_);
  return script;
}

void Bridge::handle(const std::shared_ptr<app::Application>& app,
                    const std::shared_ptr<shell::Window>& window,
                    shell::PageCall page_call) const {
  Responder responder([app](std::function<void()> task) { return app->post(std::move(task)); },
                      page_call.reply);
  if (!window) return responder.refuse("failed to acquire webview reference");

  auto decoded = decode_transport(page_call);
  if (!decoded) return responder.refuse(decoded.error());

  if (!invoke_key_matches(invoke_key_, decoded->invoke_key)) {
    report_wrong_key();
    return responder.drop();
  }

  const std::string& key = decoded->command;
  auto entries = app->settings().access_policy->resolve(key, window->label(), window->label(),
                                                        decoded->origin.href);
  if (!entries) return responder.reject(policy::not_allowed_by_acl(key));

  Call call{.command = key,
            .arguments = std::move(decoded->arguments),
            .window = window,
            .app = app,
            .responder = responder,
            .entries = std::move(*entries)};
  route(app, key, call);
}

void Bridge::route(const std::shared_ptr<app::Application>& app, const std::string& key,
                   Call& call) const {
  auto plugin = split_plugin_key(key);
  if (!plugin) {
    if (!app->dispatch_command(call)) call.responder.reject(command_not_found(call.command));
    return;
  }
  call.command = plugin->command;
  if (plugin->facility == commands::app_commands_name) {
    if (!commands::handle_app_command(call))
      call.responder.reject(command_not_found(call.command));
    return;
  }
  app::Facility* facility = app->facility(plugin->facility);
  if (!facility) return call.responder.reject(plugin_not_found(plugin->facility));
  if (!facility->handle(call)) call.responder.reject(command_not_found(call.command));
}

}  // namespace vurn::bridge
