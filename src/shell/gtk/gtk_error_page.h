// The program's own page for a dashboard that cannot be shown: what failed,
// in plain words, and a button that loads the failed address again.
#pragma once

#include <glib.h>

#include <string>
#include <string_view>

namespace vurn::shell::gtk {

struct ErrorPageText {
  std::string title;
  std::string detail;
  std::string reason;  // the engine's own words, shown as they are
  std::string next;    // what happens next
  std::string url;     // the address the button loads
  std::string button;
};

// A top-level load of `url` failed with `error`.
ErrorPageText load_failure_text(std::string_view url, const GError* error);

// The web process ended twice in a short time while showing `url`.
ErrorPageText crash_text(std::string_view url, std::string_view reason);

// The embedded page filled with `text`, every value escaped for HTML.
std::string error_page_html(const ErrorPageText& text);

}  // namespace vurn::shell::gtk
