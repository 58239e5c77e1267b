// A page call as the bridge's relay writes it, read without any engine's
// help: the message form shared by every backend whose relay cannot hand the
// native side anything but text.
#pragma once

#include <string>
#include <string_view>

namespace vurn::bridge {

// A page call's fields as the relay wrote them, before the transport check.
struct WireCall {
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
};

// Fills the call's fields from its address:
// vurn-ipc://localhost/<command>?ok=<id>&err=<id>&kind=<json|bytes>&key=<key>
//   [&body=<upload id>][&blobs=<JSON list of [upload id, JSON pointer]>]
// or, for the first part of an upload: vurn-ipc://localhost/?upload=new&size=<bytes>&key=<key>
// (answered with the upload's id), for each later part: ...?upload=<id>&key=<key>
// Names and values are percent-decoded as bytes: a command name may hold NUL,
// or the WTF-8 form of a lone surrogate, and the refusal repeats it exactly.
// An address of another form leaves the call as it was.
void read_call_address(std::string_view address, WireCall& call);

// Fills the call from ORIGIN '\n' FORM '\n' ADDRESS '\n' BODY, FORM "t" for
// a text body and "b" for bytes written as text of one character per byte.
// The origin comes first and cannot contain a line break, so nothing the page
// wrote can move it. False for a message out of that form.
bool read_call_message(std::string message, WireCall& call);

}  // namespace vurn::bridge
