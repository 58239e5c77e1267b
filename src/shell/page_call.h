// A page call as the backend's transport received it, before any check. The
// core performs the transport check, the key check and the policy; the backend
// only carries bytes and reports the origin as the engine gave it.
#pragma once

#include <memory>
#include <string>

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

struct PageCall {
  std::string command;
  std::string success_id;  // answer identifiers as sent: must be numbers
  std::string failure_id;
  std::string invoke_key;
  // The sending document's origin as reported by the engine, never a field
  // the page wrote.
  std::string origin;
  std::string content_type;  // "application/json" or "application/octet-stream"
  std::string body;
  // Large arguments travel ahead of their call in parts, so that no single
  // message holds the main thread for long. A first part opens an upload and
  // learns its id, which the native side chose; later parts and the call name
  // that id.
  std::string upload_id;    // set on a part, whose body is the part's bytes: "new" on a first
  std::string upload_size;  // on a first part: the expected size in bytes
  std::string body_upload;  // on a call: the upload that is its whole body
  std::string blobs;        // on a call: JSON [[upload id, JSON pointer], ...]
  std::shared_ptr<ReplySink> reply;
};

}  // namespace vurn::shell
