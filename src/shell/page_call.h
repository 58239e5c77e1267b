// A page call as the backend's transport received it, before any check. The
// core reads the message and performs the transport check, the key check and
// the policy; the backend only carries bytes and reports the origin as the
// engine gave it.
#pragma once

#include <memory>
#include <string>

#include "shell/shared_bytes.h"

namespace vurn::shell {

// Delivers the one answer of a call to the page. Called on the main thread,
// at most once.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  // `json` is the encoded success or error value.
  virtual void answer(bool success, std::string json) = 0;
  // A transport-level refusal: a short plain-text reason, no JSON.
  virtual void refuse(std::string reason) = 0;
  // The call gets no answer at all (wrong invocation key).
  virtual void drop() = 0;
};

// One message of the bridge's relay, as the engine delivered it: the origin
// the engine reported for the sending document on the first line, then the
// call in the relay's wire form. The core reads it; a backend only carries it.
struct PageCall {
  std::string message;
  // The end of the message's body, when the transport carried it apart (a
  // large body in a memory file): it stays where it arrived, never copied to
  // join the rest.
  SharedBytes body;
  std::shared_ptr<ReplySink> reply;
};

}  // namespace vurn::shell
