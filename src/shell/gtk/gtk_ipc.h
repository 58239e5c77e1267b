// The page bridge's transport on WebKitGTK: the bridge script POSTs each call
// to the "vurn-ipc" URI scheme; the request's Origin header, set by the
// engine for the sending document, is the call's origin; the response is the
// call's answer.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/platform.h"

namespace vurn::shell::gtk {

inline constexpr const char* ipc_scheme = "vurn-ipc";

// Registers the scheme on `context`; calls go to `host`, which must outlive
// the context. `host` is resolved lazily because the loop starts later.
void register_ipc_scheme(WebKitWebContext* context, Host** host);

// Marks `webview` as the web view of `window` so calls can name their window.
void attach_window(WebKitWebView* webview, Window* window);

}  // namespace vurn::shell::gtk
