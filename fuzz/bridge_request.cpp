// A page call as the transports receive it, read as the bridge does: the
// relay's message (origin, body form, address, body), then the call's
// arguments with the strings that travelled apart from it; then the access
// policy and routing answers, which repeat the command name back to the page.
//
// Input: MESSAGE, then any number of '\0' POINTER '\0' TEXT (the call's
// separately sent strings, as its uploads would hand them over).
#include "bridge/call_arguments.h"
#include "bridge/command_key.h"
#include "bridge/page_message.h"
#include "policy/access_policy.h"
#include "support.h"

namespace {

using namespace vurn;

// The bridge's answers for a call that passed the transport check, short of
// running a command.
void answer_like_bridge(const bridge::CallRequest& request) {
  auto responder = fuzz::discarding_responder();
  const std::string& key = request.command;
  auto entries = fuzz::access_policy().resolve(key, "main", "main", request.origin.href);
  if (!entries) return responder.reject(policy::not_allowed_by_acl(key));
  auto plugin = bridge::split_plugin_key(key);
  if (!plugin) return responder.reject(bridge::command_not_found(key));
  responder.reject(bridge::plugin_not_found(plugin->facility));
  fuzz::discarding_responder().reject(bridge::command_not_found(plugin->command));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto rest = fuzz::as_text(data, size);
  std::string_view message = fuzz::take_until(rest, '\0');
  std::vector<bridge::Blob> blobs;
  while (!rest.empty()) {
    std::string pointer(fuzz::take_until(rest, '\0'));
    std::string text(fuzz::take_until(rest, '\0'));
    blobs.push_back({std::move(pointer), bridge::TextParts{std::move(text)}});
  }

  auto read = bridge::read_page_message(std::string(message));
  if (!read) return 0;
  if (auto* part = std::get_if<bridge::UploadPart>(&read->content)) {
    fuzz::require(part->opens_upload() || part->expected_size == 0,
                  "only a first part reserves room");
    return 0;
  }
  auto& request = std::get<Result<bridge::CallRequest>>(read->content);
  if (!request) return 0;
  fuzz::require(request->kind == bridge::ArgumentKind::json || request->blobs.empty(),
                "raw bytes name no blobs");
  auto arguments =
      bridge::read_call_arguments(request->kind, std::move(request->body).take_string(), blobs);
  if (!arguments) return 0;
  answer_like_bridge(*request);
  return 0;
}
