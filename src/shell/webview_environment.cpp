/*
 * Supplies the fixed web view switches, builds the Windows runtime's arguments from such settings,
 * and derives a language name from a POSIX locale.
 */
#include "shell/webview_environment.h"

namespace vurn::shell {

WebViewSettings webview_settings() {
  return {
      .status_bar = false,
      .default_context_menu = true,
      .zoom = false,
      .pinch_zoom = false,
      .developer_tools = false,
      .scripts = true,
      .browser_shortcut_keys = true,
      .swipe_navigation = false,
      // Files dragged onto the window must never reach the page.
      .external_drops = false,
      .media_autoplay = true,
  };
}

std::string webview_browser_arguments(const WebViewSettings& settings) {
  std::string arguments = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
  if (settings.media_autoplay) arguments += " --autoplay-policy=no-user-gesture-required";
  return arguments;
}

std::string locale_name(std::string_view posix_locale) {
  // language[_territory][.codeset][@modifier]
  std::string_view language = posix_locale.substr(0, posix_locale.find_first_of(".@"));
  // Tested after the codeset and modifier are cut off, so C.UTF-8 gives an empty name just as C
  // does.
  if (language.empty() || language == "C" || language == "POSIX") return {};
  std::string name(language);
  // pt_BR.UTF-8 has become pt_BR by now and ends as pt-BR; a bare pt stays unchanged.
  for (char& c : name)
    if (c == '_') c = '-';
  return name;
}

}  // namespace vurn::shell
