// A page call as the bridge's relay writes it, read without any engine's
// help: the message form shared by every backend whose relay cannot hand the
// native side anything but text.
#pragma once

#include <string>
#include <string_view>

#include "shell/page_call.h"

namespace vurn::bridge {

// Fills the call's fields from its address:
// vurn-ipc://localhost/<command>?ok=<id>&err=<id>&kind=<json|bytes>&key=<key>
//   [&body=<upload id>][&blobs=<JSON list of [upload id, JSON pointer]>]
// or, for one part of an upload: vurn-ipc://localhost/?upload=<id>&size=<bytes>&key=<key>
// Names and values are percent-decoded; an address of another form leaves
// the call as it was.
void read_call_address(std::string_view address, shell::PageCall& call);

// Fills the call from ORIGIN '\n' FORM '\n' ADDRESS '\n' BODY, FORM "t" for
// a text body and "b" for bytes written as text of one character per byte.
// The origin is the one the engine reported, put first by the backend. False
// for a message out of that form.
bool read_call_message(std::string message, shell::PageCall& call);

}  // namespace vurn::bridge
