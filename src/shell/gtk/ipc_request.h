// Reading a page call out of its address, the URI form the bridge script
// gives each call. Needs GLib only, so that the decoding can be exercised
// without a display.
#pragma once

#include <string>

#include "shell/page_call.h"

namespace vurn::shell::gtk {

// Fills the call's fields from the address:
// vurn-ipc://localhost/<command>?ok=<id>&err=<id>&kind=<json|bytes>&key=<key>
//   [&body=<upload id>][&blobs=<JSON list of [upload id, JSON pointer]>]
// or, for the first part of an upload: vurn-ipc://localhost/?upload=new&size=<bytes>&key=<key>
// (answered with the upload's id), for each later part: ...?upload=<id>&key=<key>
// A URI that does not parse leaves the call as it was.
void read_call_uri(const char* uri_text, PageCall& call);

// Fills the call from a message as the bridge's relay sends it:
// ORIGIN '\n' FORM '\n' ADDRESS '\n' BODY, FORM "t" for a text body and "b"
// for bytes written as text of one character per byte. The origin comes
// first and cannot contain a line break, so nothing the page wrote can move
// it. False for a message out of that form.
bool read_call_message(std::string message, PageCall& call);

}  // namespace vurn::shell::gtk
