// The page bridge's transport on WebKitGTK: a script message handler with
// reply, reachable only from the relay script's own script world. The relay
// runs in every frame, reports its frame's origin and hands each call on as
// one text (see bridge::read_page_message); the reply is the call's answer,
// "STATUS\nTEXT", and no reply leaves the call pending.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/platform.h"

namespace vurn::shell::gtk {

// Adds the relay to `content` (ahead of any other page script) and sends the
// calls of the web view that uses it to `host`, naming `window`. Returns the
// signal connection, to be given to disconnect_page_calls when the window
// goes. `host` and `window` must outlive the connection.
gulong connect_page_calls(WebKitUserContentManager* content, Host& host, Window& window);

// From now on the web view's calls get no answer.
void disconnect_page_calls(WebKitUserContentManager* content, gulong connection);

}  // namespace vurn::shell::gtk
