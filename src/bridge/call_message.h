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
// or, for the first part of an upload: vurn-ipc://localhost/?upload=new&size=<bytes>&key=<key>
// (answered with the upload's id), for each later part: ...?upload=<id>&key=<key>
// Names and values are percent-decoded as bytes: a command name may hold NUL,
// or the WTF-8 form of a lone surrogate, and the refusal repeats it exactly.
// An address of another form leaves the call as it was.
void read_call_address(std::string_view address, shell::PageCall& call);

// Fills the call from ORIGIN '\n' FORM '\n' ADDRESS '\n' BODY, FORM "t" for
// a text body and "b" for bytes written as text of one character per byte.
// The origin comes first and cannot contain a line break, so nothing the page
// wrote can move it. False for a message out of that form.
bool read_call_message(std::string message, shell::PageCall& call);

}  // namespace vurn::bridge
