// Reading a page call out of its address, the URI form the bridge script
// gives each call. Needs GLib only, so that the decoding can be exercised
// without a display.
#pragma once

#include "shell/page_call.h"

namespace vurn::shell::gtk {

// Fills the call's fields from the address:
// vurn-ipc://localhost/<command>?ok=<id>&err=<id>&kind=<json|bytes>&key=<key>
//   [&body=<upload id>][&blobs=<JSON list of [upload id, JSON pointer]>]
// or, for one part of an upload: vurn-ipc://localhost/?upload=<id>&size=<bytes>&key=<key>
// A URI that does not parse leaves the call as it was.
void read_call_uri(const char* uri_text, PageCall& call);

}  // namespace vurn::shell::gtk
