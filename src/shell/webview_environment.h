// How the web view is set up around the dashboard: its switches, its
// language, and what the Windows web view runtime is started with.
#pragma once

#include <string>
#include <string_view>

#include "shell/webview_settings.h"

namespace vurn::shell {

WebViewSettings webview_settings();

// Extra switches for the Windows web view runtime: no mini menus over
// selected text or in PDF documents, no SmartScreen checks, and media
// without a user gesture while autoplay is on.
std::string webview_browser_arguments(const WebViewSettings& settings);

// The Windows runtime keeps the browser profile in this folder under the
// user data folder (the local data directory) and creates it itself.
inline constexpr std::string_view webview_profile_folder = "EBWebView";

// The locale name ("de-CH") of a POSIX locale ("de_CH.UTF-8@euro"); empty
// for the "C" and "POSIX" locales, which name no language.
std::string locale_name(std::string_view posix_locale);

}  // namespace vurn::shell
