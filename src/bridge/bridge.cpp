#include "bridge/bridge.h"

#include <charconv>

#include "bridge/call.h"
#include "bridge/invoke_key.h"
#include "bridge/transport.h"
#include "codec/json_reader.h"
#include "generated/embedded.h"
#include "runtime/task_runtime.h"
#include "shell/window.h"

namespace vurn::bridge {
namespace {

constexpr std::string_view key_placeholder = "@INVOKE_KEY@";

}  // namespace

Bridge::Bridge(std::shared_ptr<const policy::AccessPolicy> policy, const CommandTable& commands)
    : policy_(std::move(policy)), commands_(commands), invoke_key_(generate_invoke_key()) {}

std::string Bridge::page_script() const {
  std::string script(embedded::script_bridge.begin(), embedded::script_bridge.end());
  if (auto at = script.find(key_placeholder); at != std::string::npos)
    script.replace(at, key_placeholder.size(), invoke_key_);
  return script;
}

std::string Bridge::channel_script(std::uint64_t channel, std::uint64_t index,
                                   const nlohmann::json& message) const {
  return "window.vurnDesktop&&window.vurnDesktop.__deliver(\"" + invoke_key_ + "\"," +
         std::to_string(channel) + "," + std::to_string(index) + "," + message.dump() + ")";
}

void Bridge::handle(const std::shared_ptr<PageHost>& host,
                    const std::shared_ptr<shell::Window>& window, shell::PageCall message) {
  Responder responder([host](std::function<void()> task) { return host->post(std::move(task)); },
                      message.reply);
  WireCall page_call;
  if (!read_call_message(std::move(message.message), page_call)) return responder.drop();
  if (!window) return responder.refuse("failed to acquire webview reference");
  // Before the uploads a message names are looked at: a frame without the
  // key must not be able to touch them.
  if (page_call.invoke_key.empty()) return responder.refuse("missing invoke key");
  if (!invoke_key_matches(invoke_key_, page_call.invoke_key)) {
    wrong_key_log_.refused(window->label());
    return responder.drop();
  }
  if (!page_call.upload_id.empty()) return receive_part(window->label(), page_call, responder);

  auto blobs = take_uploads(window->label(), page_call);
  if (!blobs) return responder.refuse(blobs.error());
  if (page_call.body.size() <= decode_on_main_limit)
    return dispatch(window, decode_transport(page_call, std::move(*blobs)), responder);

  // The JSON reader takes its time over a large text: not on the main thread.
  runtime::TaskRuntime::shared().spawn([this, host, window, responder,
                                        page_call = std::move(page_call),
                                        blobs = std::move(*blobs)]() mutable {
    auto decoded = std::make_shared<Result<DecodedCall>>(
        decode_transport(page_call, std::move(blobs)));
    host->post([this, host, window, responder, decoded] {
      // The window may have closed meanwhile.
      if (host->window(window->label()) != window)
        return responder.refuse("failed to acquire webview reference");
      dispatch(window, std::move(*decoded), responder);
    });
  });
}

void Bridge::receive_part(const std::string& window_label, WireCall& part,
                          const Responder& responder) {
  if (part.upload_id == "new") {
    std::size_t expected = 0;
    std::from_chars(part.upload_size.data(), part.upload_size.data() + part.upload_size.size(),
                    expected);
    return responder.resolve(uploads_.open(window_label, part.origin, part.body, expected));
  }
  if (!uploads_.append(window_label, part.origin, part.upload_id, part.body))
    return responder.refuse("unknown upload");
  responder.resolve(nullptr);
}

Result<std::vector<Blob>> Bridge::take_uploads(const std::string& window_label,
                                               WireCall& page_call) {
  if (!page_call.body_upload.empty()) {
    auto body = uploads_.take(window_label, page_call.origin, page_call.body_upload);
    if (!body) return fail("unknown upload");
    page_call.body = std::move(*body);
  }
  std::vector<Blob> blobs;
  if (page_call.blobs.empty()) return blobs;
  auto references = codec::read_json(page_call.blobs);
  if (!references || !references->is_array()) return fail("invalid blob reference");
  for (const auto& reference : *references) {
    if (!reference.is_array() || reference.size() != 2 || !reference[0].is_string() ||
        !reference[1].is_string())
      return fail("invalid blob reference");
    auto text = uploads_.take(window_label, page_call.origin, reference[0].get<std::string>());
    if (!text) return fail("unknown upload");
    blobs.push_back(Blob{reference[1].get<std::string>(), std::move(*text)});
  }
  return blobs;
}

void Bridge::dispatch(const std::shared_ptr<shell::Window>& window, Result<DecodedCall> decoded,
                      const Responder& responder) const {
  if (!decoded) return responder.refuse(decoded.error());

  const std::string& key = decoded->command;
  if (!policy_->allows(key, window->label(), decoded->origin.href))
    return responder.reject(policy::not_allowed_by_acl(key));
  commands_.route(Call{.command = std::move(decoded->command),
                       .arguments = std::move(decoded->arguments),
                       .window = window,
                       .responder = responder});
}

}  // namespace vurn::bridge
