/*
 * Builds the wording and the HTML of the page shown in place of a dashboard that failed to load or
 * stopped working. A text builder fills an ErrorPageText, from a GError or from a reason string,
 * and error_page_html then puts its values into the template embedded in the program. Values stay
 * plain text until that last step, which escapes them, so callers must not escape anything
 * beforehand.
 */
#include "shell/gtk/gtk_error_page.h"

#include <gio/gio.h>

#include <utility>

#include "generated/gtk_embedded.h"

namespace vurn::shell::gtk {
namespace {

// Works in one pass over the input, so the & of an entity just written is not escaped again: a<b
// becomes a&lt;b. Both quote characters are replaced too, so a value can also stand inside a
// quoted attribute.
std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Falls back to the whole address when it does not parse or names no host, so that the title still
// names something: data:,x comes back as it is.
std::string host_of(std::string_view url) {
  std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  std::string host = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  if (uri) g_uri_unref(uri);
  return host.empty() ? text : host;
}

// What the user can take from the failure, before the engine's own text.
std::string plain_detail(const GError* error) {
  // Every code of the TLS domain gets this one sentence; the checks below need domain and code to
  // match. `error` must not be null.
  if (error->domain == G_TLS_ERROR) return "The connection to the service could not be secured.";
  if (g_error_matches(error, G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND) ||
      g_error_matches(error, G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE))
    return "The service's address could not be found. Check the network connection.";
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED))
    return "The service did not accept the connection. It may be down for a moment.";
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
    return "The service took too long to answer.";
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE))
    return "The network cannot reach the service. Check the network connection.";
  return "The dashboard could not be loaded. The network or the service may be down.";
}

}  // namespace

ErrorPageText load_failure_text(std::string_view url, const GError* error) {
  return ErrorPageText{
      .title = "Vurn cannot reach " + host_of(url),
      .detail = plain_detail(error),
      .reason = error->message ? error->message : "",
      .next = "Vurn tries again by itself, at once when the network comes back.",
      .url = std::string(url),
      .button = "Retry",
  };
}

ErrorPageText crash_text(std::string_view url, std::string_view reason) {
  return ErrorPageText{
      .title = "The dashboard stopped working",
      .detail = "The page's process ended twice in a short time, so Vurn did not restart it again.",
      .reason = std::string(reason),
      .next = "Reload to try once more.",
      .url = std::string(url),
      .button = "Reload",
  };
}

std::string error_page_html(const ErrorPageText& text) {
  std::string_view page(reinterpret_cast<const char*>(embedded_gtk::error_page_html.data()),
                        embedded_gtk::error_page_html.size());
  const std::pair<std::string_view, const std::string*> fields[] = {
      {"title", &text.title}, {"detail", &text.detail}, {"reason", &text.reason},
      {"next", &text.next},   {"url", &text.url},       {"button", &text.button},
  };
  // One pass, so that a value is never searched for placeholders.
  std::string html;
  html.reserve(page.size() + 512);
  std::size_t at = 0;
  while (true) {
    std::size_t open = page.find("{{", at);
    // Without another {{, or with one that is never closed, `close` is npos and the loop ends; the
    // rest of the page is then copied unchanged.
    std::size_t close = open == page.npos ? page.npos : page.find("}}", open + 2);
    if (close == page.npos) break;
    html.append(page.substr(at, open - at));
    // For {{title}} at offset 0, `open` is 0 and `close` is 7: the name is the 5 characters from
    // offset 2, and the scan goes on at 9.
    std::string_view name = page.substr(open + 2, close - open - 2);
    bool filled = false;
    for (const auto& [field, value] : fields) {
      if (field != name) continue;
      html += escape_html(*value);
      filled = true;
    }
    // A name that is not in `fields` stays in the page, braces included.
    if (!filled) html.append(page.substr(open, close + 2 - open));
    at = close + 2;
  }
  html.append(page.substr(at));
  return html;
}

}  // namespace vurn::shell::gtk
