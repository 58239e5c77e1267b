// The program's web view switches, language and drop policy, mapped onto
// WebKitGTK.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/webview_settings.h"

namespace vurn::shell::gtk {

// What a web view must be given when it is constructed (autoplay).
WebKitWebsitePolicies* new_website_policies(const WebViewSettings& settings);

// Applies the switches to a newly constructed web view.
void apply_webview_settings(WebKitWebView* webview, const WebViewSettings& settings);

// The user's interface language for Accept-Language and navigator.language.
void set_preferred_language(WebKitWebContext* context);

}  // namespace vurn::shell::gtk
