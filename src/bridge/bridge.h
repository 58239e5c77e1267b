// The native half of the page bridge: for each page call, the transport
// check, the invocation key, the access policy, then the command table.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/call_arguments.h"
#include "bridge/command_table.h"
#include "bridge/page_host.h"
#include "bridge/page_message.h"
#include "bridge/responder.h"
#include "bridge/uploads.h"
#include "bridge/wrong_key_log.h"
#include "policy/access_policy.h"
#include "shell/page_call.h"
#include "support/result.h"

namespace vurn::shell {
class Window;
}

namespace vurn::bridge {

struct Call;

class Bridge {
 public:
  // Both must outlive the bridge; the table is complete before the first call.
  Bridge(std::shared_ptr<const policy::AccessPolicy> policy, const CommandTable& commands);
  // The bridge script for every top-level document, carrying this run's key.
  std::string page_script() const;
  // The script that hands one channel message to the page. It carries the
  // run's key, so that no page script can pass off a message of its own.
  // Any thread.
  std::string channel_script(std::uint64_t channel, std::uint64_t index,
                             const nlohmann::json& message) const;
  // On the main thread, for every message the transport delivers; a message
  // out of the relay's form gets no answer. `window` is null when the calling
  // web view is unknown. The invocation key is checked first, before anything
  // the message names is looked at; then an upload part is stored, or a
  // call's own fields, the uploads it names and its arguments are checked in
  // that order. A large call's JSON text, or one whose uploads must be
  // joined into one text, is read on a worker; the checks after it run on
  // the main thread again.
  // `host` is held by every answer until it has been delivered.
  void handle(const std::shared_ptr<PageHost>& host, const std::shared_ptr<shell::Window>& window,
              shell::PageCall page_call);
  // The window shows a new document, or none: its unfinished uploads go, and
  // a wrong key from its next document is reported again.
  void page_gone(std::string_view window_label) {
    uploads_.forget(window_label);
    wrong_key_log_.document_gone(window_label);
  }

  // Bodies up to this size are decoded where they arrive, on the main thread.
  static constexpr std::size_t decode_on_main_limit = 1 << 20;

 private:
  // The uploads a call names, taken out of reach of later parts.
  struct TakenUploads {
    std::optional<TextParts> body;
    std::vector<Blob> blobs;
  };
  // A call's arguments, and the blobs a command takes in parts.
  struct ReadCall {
    Result<Arguments> arguments;
    std::vector<Blob> blobs;
  };

  void receive_part(const std::string& window_label, UploadPart& part, const Responder& responder);
  Result<TakenUploads> take_uploads(const std::string& window_label, CallRequest& request);
  void dispatch(const std::shared_ptr<shell::Window>& window, const CallRequest& request,
                ReadCall read, const Responder& responder) const;

  std::shared_ptr<const policy::AccessPolicy> policy_;
  const CommandTable& commands_;
  std::string invoke_key_;
  Uploads uploads_;
  WrongKeyLog wrong_key_log_;
};

}  // namespace vurn::bridge
