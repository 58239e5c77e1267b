// One message of the bridge's relay, read once into typed records: the
// invocation key, then either a part of an upload or a call. The message
// form is shared by every backend whose relay can hand the native side
// nothing but text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "codec/url.h"
#include "shell/shared_bytes.h"
#include "support/result.h"

namespace vurn::bridge {

// Large arguments travel ahead of their call in parts, so that no single
// message holds the main thread for long. A first part opens an upload and
// learns its id, which the native side chose; later parts and the call name
// that id.
struct UploadPart {
  static constexpr std::string_view new_upload = "new";

  std::string upload;  // the upload's id, or "new" on a first part
  // On a first part, the page's word on the total and on the command the
  // upload is for: hints for the command to get ready, nothing more.
  // Uploads keep their parts as they come, and a call may take any upload.
  std::size_t expected_size = 0;
  std::string command = {};
  shell::SharedBytes bytes;
  // The sending document's origin as the engine reported it, never a field
  // the page wrote; an upload belongs to it.
  std::string origin;

  bool opens_upload() const { return upload == new_upload; }
};

enum class ArgumentKind { json, bytes };

// A string argument sent apart from its call's JSON text: the upload that
// holds it and the JSON pointer of its placeholder.
struct BlobReference {
  std::string upload;
  std::string pointer;
};

struct CallRequest {
  // Any name is a name, the empty one included: the access policy refuses
  // those it does not list.
  std::string command;
  std::uint64_t success_id = 0;
  std::uint64_t failure_id = 0;
  codec::Url origin;
  // The origin as the engine reported it: the uploads the call takes are
  // keyed by this text.
  std::string origin_text;
  ArgumentKind kind = ArgumentKind::json;
  shell::SharedBytes body;
  std::string body_upload;  // when set, the upload that is the whole body
  std::vector<BlobReference> blobs;
};

struct PageMessage {
  // Empty when the message carries none. Checked before anything else the
  // message names is looked at.
  std::string invoke_key;
  // A call whose own fields are out of form carries the short plain-text
  // reason the page receives.
  std::variant<UploadPart, Result<CallRequest>> content;
};

// "invalid blob reference"
std::string invalid_blob_reference();

// Reads ORIGIN '\n' FORM '\n' ADDRESS '\n' BODY, FORM "t" for a text body and
// "b" for bytes written as text of one character per byte. The origin comes
// first and cannot contain a line break, so nothing the page wrote can move
// it. The address is
//   vurn-ipc://localhost/<command>?ok=<id>&err=<id>&kind=<json|bytes>&key=<key>
//     [&body=<upload id>][&blobs=<JSON list of [upload id, JSON pointer]>]
// for a call, vurn-ipc://localhost/?upload=new&size=<bytes>&key=<key> for the
// first part of an upload (answered with the upload's id) and
// ...?upload=<id>&key=<key> for each later part. Names and values are
// percent-decoded as bytes: a command name may hold NUL, or the WTF-8 form of
// a lone surrogate, and the refusal repeats it exactly. An address of another
// form is a call without fields. None for a message out of that form.
// BODY_END, when the transport carried it apart, follows the message's text;
// a text body that is all BODY_END stays where it arrived.
std::optional<PageMessage> read_page_message(std::string message, shell::SharedBytes body_end = {});

}  // namespace vurn::bridge
