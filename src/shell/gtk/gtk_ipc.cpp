#include "shell/gtk/gtk_ipc.h"

#include <algorithm>
#include <string>

#include "shell/gtk/ipc_request.h"

namespace vurn::shell::gtk {
namespace {

constexpr const char* window_key = "vurn-window";

// Finishes the URI scheme request with the call's answer. WebKit objects are
// touched on the main thread only: answers arrive there, and an abandoned
// call is finished from the main loop.
class SchemeReply final : public ReplySink {
 public:
  SchemeReply(WebKitURISchemeRequest* request, std::string origin)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))), origin_(std::move(origin)) {}

  ~SchemeReply() override {
    if (!request_) return;
    // Nobody answered (an abandoned task): release the request unanswered.
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* request = static_cast<WebKitURISchemeRequest*>(data);
          finish_unanswered(request);
          g_object_unref(request);
          return G_SOURCE_REMOVE;
        },
        request_);
  }

  void answer(bool success, std::string json) override {
    respond(success ? 200 : 400, "application/json", std::move(json));
  }
  void refuse(std::string reason) override { respond(422, "text/plain", std::move(reason)); }
  void drop() override {
    finish_unanswered(request_);
    release();
  }

 private:
  static void finish_unanswered(WebKitURISchemeRequest* request) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "no answer");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }

  void respond(guint status, const char* type, std::string body) {
    gsize size = body.size();
    auto* heap = new std::string(std::move(body));
    GInputStream* stream = g_memory_input_stream_new_from_data(
        heap->data(), static_cast<gssize>(size), [](gpointer) {});
    g_object_set_data_full(G_OBJECT(stream), "body", heap,
                           [](gpointer p) { delete static_cast<std::string*>(p); });
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The answer is for the page that asked, whatever its origin.
    if (!origin_.empty())
      soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin_.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request_, response);
    g_object_unref(response);
    g_object_unref(stream);
    release();
  }

  void release() {
    g_object_unref(request_);
    request_ = nullptr;
  }

  WebKitURISchemeRequest* request_;
  std::string origin_;
};

std::string header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? value : "";
}

// Bodies are small here: large arguments arrive as a series of parts. Most
// calls are a few hundred bytes, so the buffer starts small and grows, and is
// never zero-filled ahead of the read: every call pays for its own size only.
std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  gsize step = 16 * 1024;
  for (gssize n = 1; n > 0; step = std::min<gsize>(step * 2, 1024 * 1024)) {
    std::size_t at = body.size();
    body.resize_and_overwrite(at + step, [&](char* data, std::size_t) {
      n = g_input_stream_read(stream, data + at, step, nullptr, nullptr);
      return at + static_cast<std::size_t>(std::max<gssize>(n, 0));
    });
  }
  g_object_unref(stream);
  return body;
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  Host* host = *static_cast<Host**>(data);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  PageCall call;
  call.origin = header(headers, "Origin");
  call.reply = std::make_shared<SchemeReply>(request, call.origin);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!host || !method || std::string(method) != "POST") {
    call.reply->drop();
    return;
  }
  read_call_uri(webkit_uri_scheme_request_get_uri(request), call);
  call.body = read_body(request);
  WebKitWebView* webview = webkit_uri_scheme_request_get_web_view(request);
  auto* window = webview ? static_cast<Window*>(g_object_get_data(G_OBJECT(webview), window_key))
                         : nullptr;
  host->on_page_call(window, std::move(call));
}

}  // namespace

void register_ipc_scheme(WebKitWebContext* context, Host** host) {
  webkit_web_context_register_uri_scheme(context, ipc_scheme, on_request, host, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Reachable from https pages without mixed-content blocking, and with CORS
  // so only the answer's own page reads it.
  webkit_security_manager_register_uri_scheme_as_secure(security, ipc_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, ipc_scheme);
}

void attach_window(WebKitWebView* webview, Window* window) {
  g_object_set_data(G_OBJECT(webview), window_key, window);
}

}  // namespace vurn::shell::gtk
