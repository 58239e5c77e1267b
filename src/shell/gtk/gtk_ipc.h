// The page bridge's transport on WebKitGTK: the web-process extension
// (web_extension/bridge_extension.cpp) gives the top frame's bridge script a
// native function that sends each call to the UI process as one user message,
// "ORIGIN\nFORM\nADDRESS\nBODY" (the core reads it: bridge::read_page_message), the origin
// stamped in the web process from the engine's own record of the document.
// The message's reply is the call's answer, "STATUS\nTEXT"; no reply leaves
// the call pending. Frames have no way to the native side at all.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

#include "shell/platform.h"

namespace vurn::shell::gtk {

// The folder the web process loads the extension from: beside the program,
// in the build as installed.
std::filesystem::path web_extension_folder();

// Makes the web processes of `context` load the extension. Before the first
// web view of the context is created.
void load_web_extension(WebKitWebContext* context);

// Sends the page calls of `webview` to `host`, naming `window`. Returns the
// signal connection, to be given to disconnect_page_calls when the window
// goes. `host` and `window` must outlive the connection.
gulong connect_page_calls(WebKitWebView* webview, Host& host, Window& window);

// From now on the web view's calls get no answer.
void disconnect_page_calls(WebKitWebView* webview, gulong connection);

}  // namespace vurn::shell::gtk
