/*
 * Takes a page's message from raw text to a routed command, and makes the scripts that carry the
 * invoke key. `handle` checks the window and the key first, then either stores an upload part or
 * collects the uploads a call refers to and reads its arguments. Small calls are read and
 * dispatched at once; others are read on a background task and posted back to the host. Both ways
 * meet in `dispatch`, where the access policy decides before the command is routed.
 */
#include "bridge/bridge.h"

#include <algorithm>

#include "bridge/call.h"
#include "bridge/invoke_key.h"
#include "codec/url.h"
#include "generated/embedded.h"
#include "runtime/task_runtime.h"
#include "shell/window.h"

namespace vurn::bridge {
namespace {

constexpr std::string_view key_placeholder = "@INVOKE_KEY@";
constexpr const char* unknown_upload = "unknown upload";

}  // namespace

// The key is made once per bridge, so both scripts and the check in `handle` use the same one.
Bridge::Bridge(std::shared_ptr<const policy::AccessPolicy> policy, const CommandTable& commands)
    : policy_(std::move(policy)),
      commands_(commands),
      invoke_key_(generate_invoke_key()),
      uploads_([](std::function<void()> task) {
        runtime::TaskRuntime::shared().spawn(std::move(task));
      }) {}

std::string Bridge::page_script() const {
  std::string script(embedded::script_bridge.begin(), embedded::script_bridge.end());
  // Only the first placeholder is replaced; a script without one is returned unchanged.
  if (auto at = script.find(key_placeholder); at != std::string::npos)
    script.replace(at, key_placeholder.size(), invoke_key_);
  return script;
}

std::string Bridge::channel_script(std::uint64_t channel, std::uint64_t index,
                                   const nlohmann::json& message) const {
  // The leading test makes the script do nothing on a page without the bridge object. `dump`
  // throws on text that is not valid UTF-8, so `message` must hold none.
  return "window.vurnDesktop&&window.vurnDesktop.__deliver(\"" + invoke_key_ + "\"," +
         std::to_string(channel) + "," + std::to_string(index) + "," + message.dump() + ")";
}

void Bridge::handle(const std::shared_ptr<PageHost>& host,
                    const std::shared_ptr<shell::Window>& window, shell::PageCall page_call) {
  // An answer given on the main thread goes out at once: queued, it would
  // wait for every source the main loop finds ready before it.
  Responder responder(
      [host](std::function<void()> task) {
        if (!host->on_main_thread()) return host->post(std::move(task));
        task();
        return true;
      },
      page_call.reply);
  auto message = read_page_message(std::move(page_call.message), std::move(page_call.body));
  if (!message) return responder.drop();
  if (!window) return responder.refuse("failed to acquire webview reference");
  // Before the uploads a message names are looked at: a frame without the
  // key must not be able to touch them.
  if (message->invoke_key.empty()) return responder.refuse("missing invoke key");
  if (!invoke_key_matches(invoke_key_, message->invoke_key)) {
    // A missing key is answered with a reason; a wrong one is logged and the call dropped.
    wrong_key_log_.refused(window->label());
    return responder.drop();
  }
  if (auto* part = std::get_if<UploadPart>(&message->content))
    return receive_part(window->label(), *part, responder);

  auto& request = std::get<Result<CallRequest>>(message->content);
  if (!request) return responder.refuse(request.error());
  // The uploads are claimed before any hand-off, so the task below works on its own parts and not
  // on the shared store.
  auto taken = take_uploads(window->label(), *request);
  if (!taken) return responder.refuse(taken.error());
  auto blobs_go = commands_.takes_large_texts_in_parts(request->command) ? BlobsGo::apart
                                                                         : BlobsGo::into_arguments;
  auto read = [blobs_go](CallRequest& request, TakenUploads& taken) {
    if (taken.body) request.body = shell::join(*taken.body);
    // Behind a shared pointer, so copying the task that carries it back to the host copies no
    // texts.
    auto arguments = std::make_shared<ReadCall>();
    arguments->blobs = std::move(taken.blobs);
    arguments->arguments = read_call_arguments(request.kind, std::move(request.body).take_string(),
                                               arguments->blobs, blobs_go);
    return arguments;
  };
  // Joining texts and reading a large JSON text take their time: not on the
  // main thread.
  bool joins = taken->body || (!taken->blobs.empty() && blobs_go == BlobsGo::into_arguments);
  // Size alone does not decide: a three-byte body still goes to the task when texts must be
  // joined, while blobs that stay apart need no joining and may pass here.
  if (!joins && request->body.size() <= decode_on_main_limit)
    return dispatch(window, *request, std::move(*read(*request, *taken)), responder);

  // The task keeps a plain pointer to the bridge, which must therefore outlive it; the window is
  // held by shared pointer.
  runtime::TaskRuntime::shared().spawn([this, host, window, responder, read,
                                        request = std::move(*request),
                                        taken = std::move(*taken)]() mutable {
    auto arguments = read(request, taken);
    host->post([this, host, window, responder, request = std::move(request), arguments] {
      // The window may have closed meanwhile.
      if (host->window(window->label()) != window)
        return responder.refuse("failed to acquire webview reference");
      dispatch(window, request, std::move(*arguments), responder);
    });
  });
}

void Bridge::receive_part(const std::string& window_label, UploadPart& part,
                          const Responder& responder) {
  // The first part opens the upload and is answered with its id; later parts must name that id and
  // are answered with null.
  if (part.opens_upload()) {
    // Only a command the sending document may call hears of it.
    if (!part.command.empty())
      if (auto origin = codec::parse_url(part.origin);
          origin && policy_->allows(part.command, window_label, origin->href))
        commands_.upload_opened(part.command, part.expected_size);
    // Opening does not depend on the check above, which guards only the notice; the call itself is
    // checked in `dispatch`.
    auto id = uploads_.open(window_label, part.origin);
    uploads_.append(window_label, part.origin, id, std::move(part.bytes));
    return responder.resolve(id);
  }
  if (!uploads_.append(window_label, part.origin, part.upload, std::move(part.bytes)))
    return responder.refuse(unknown_upload);
  responder.resolve(nullptr);
}

Result<Bridge::TakenUploads> Bridge::take_uploads(const std::string& window_label,
                                                  CallRequest& request) {
  TakenUploads taken;
  if (!request.body_upload.empty()) {
    taken.body = uploads_.take(window_label, request.origin_text, request.body_upload);
    if (!taken.body) return fail(unknown_upload);
  }
  // One unknown upload fails the whole call. The blobs keep the order of the references.
  for (auto& reference : request.blobs) {
    auto parts = uploads_.take(window_label, request.origin_text, reference.upload);
    if (!parts) return fail(unknown_upload);
    taken.blobs.push_back(Blob{std::move(reference.pointer), std::move(*parts)});
  }
  return taken;
}

void Bridge::dispatch(const std::shared_ptr<shell::Window>& window, const CallRequest& request,
                      ReadCall read, const Responder& responder) const {
  auto& arguments = read.arguments;
  // Unreadable arguments are refused before the policy is asked.
  if (!arguments) return responder.refuse(arguments.error());

  const std::string& key = request.command;
  if (!policy_->allows(key, window->label(), request.origin.href))
    return responder.reject(policy::not_allowed_by_acl(key));
  commands_.route(Call{.command = key,
                       .arguments = std::move(*arguments),
                       .window = window,
                       .responder = responder,
                       .blobs = std::move(read.blobs)});
}

}  // namespace vurn::bridge
