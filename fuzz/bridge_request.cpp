// A page call as the transports receive it, decoded as the bridge does:
// the relay's message (origin, body form, address, body) and the strings
// that travelled apart from it; then the access policy and routing answers,
// which repeat the command name back to the page.
//
// Input: MESSAGE, then any number of '\0' POINTER '\0' TEXT (the call's
// separately sent strings).
#include <charconv>

#include "bridge/call_message.h"
#include "bridge/command_key.h"
#include "bridge/transport.h"
#include "policy/access_policy.h"
#include "support.h"

namespace {

using namespace vurn;

// The bridge's answers for a call that passed the transport check, short of
// running a command.
void answer_like_bridge(const bridge::DecodedCall& decoded) {
  auto responder = fuzz::discarding_responder();
  const std::string& key = decoded.command;
  auto entries = fuzz::access_policy().resolve(key, "main", "main", decoded.origin.href);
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
    blobs.push_back({std::move(pointer), std::move(text)});
  }

  shell::PageCall call;
  if (!bridge::read_call_message(std::string(message), call)) return 0;

  if (!call.upload_id.empty()) {
    // A part of an upload: only its size is read.
    std::size_t expected = 0;
    std::from_chars(call.upload_size.data(), call.upload_size.data() + call.upload_size.size(),
                    expected);
    return 0;
  }
  auto decoded = bridge::decode_transport(call, std::move(blobs));
  if (!decoded) return 0;
  fuzz::require(!decoded->invoke_key.empty(), "a decoded call has a key");
  answer_like_bridge(*decoded);
  return 0;
}
