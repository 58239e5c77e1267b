/* The bare engine: a GTK 3 window holding one WebKitGTK 4.1 web view that
 * loads a page, and nothing else; the benchmarks hold the program up against
 * it.
 *
 *     bare_engine [--as-program] URL CERT_PEM HOST
 *
 * With --as-program the engine is set up as the program sets it up: the web
 * processes sandboxed, and the profile (with its cookie database) in a folder
 * of the user's data directory rather than the engine's default; this tells
 * the cost of those choices from the cost of the program's own code. Trusts
 * CERT_PEM for HOST (the local test service's own certificate). Prints
 * "ready MICROSECONDS" (g_get_monotonic_time) once the page has finished
 * loading and the window is on screen, and before that "at MILESTONE
 * MICROSECONDS" for the steps on the way, as the program's start-up probe
 * does (bench/probes/startup_probe.cpp). For the round-trip benchmark the page
 * reaches the native side in the engine's plainest ways:
 * window.webkit.messageHandlers.bench.postMessage(text), which resolves with
 * the text back, and a POST to bench-ipc://localhost/, answered with the
 * request's body. For the large-argument floor the page posts a large text
 * to window.webkit.messageHandlers.sink, which resolves with its length in
 * bytes once the text is in this process as UTF-8, as a consumer must have it.
 * The text "mark" sent there resolves instead with the longest interval, in
 * microseconds, between the ticks of a 5 ms GLib timeout on the main loop
 * since the previous mark: the save benchmark's probe measures the program's
 * main-loop stalls the same way.
 */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

#include "echo_message.h"

static gboolean loaded, mapped;

static void mark(const char* milestone) {
  printf("at %s %" G_GINT64_FORMAT "\n", milestone, g_get_monotonic_time());
  fflush(stdout);
}

static void report_when_ready(void) {
  if (!loaded || !mapped) return;
  printf("ready %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
  fflush(stdout);
}

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  static const char* const names[] = {"load-started", "load-redirected", "load-committed",
                                      "load-finished"};
  (void)view, (void)data;
  if (!loaded) mark(names[event]);
  if (event != WEBKIT_LOAD_FINISHED || loaded) return;
  loaded = TRUE;
  report_when_ready();
}

static gboolean on_map(GtkWidget* widget, GdkEvent* event, gpointer data) {
  (void)widget, (void)event, (void)data;
  if (!mapped) {
    mark("mapped");
    mapped = TRUE;
    report_when_ready();
  }
  return FALSE;
}

static gint64 last_tick, longest_interval;

static gboolean tick(gpointer data) {
  (void)data;
  gint64 now = g_get_monotonic_time();
  if (last_tick && now - last_tick > longest_interval) longest_interval = now - last_tick;
  last_tick = now;
  return G_SOURCE_CONTINUE;
}

static gboolean on_sink(WebKitUserContentManager* manager, JSCValue* message,
                        WebKitScriptMessageReply* reply, gpointer data) {
  (void)manager, (void)data;
  GBytes* bytes = jsc_value_to_string_as_bytes(message);
  double value = (double)g_bytes_get_size(bytes);
  if (g_bytes_get_size(bytes) == 4 && memcmp(g_bytes_get_data(bytes, NULL), "mark", 4) == 0) {
    tick(NULL);  // the interval still open counts too
    value = (double)longest_interval;
    longest_interval = 0;
  }
  JSCValue* answer = jsc_value_new_number(jsc_value_get_context(message), value);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  g_bytes_unref(bytes);
  return TRUE;
}

static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  char buffer[4096];
  gssize size = body ? g_input_stream_read(body, buffer, sizeof buffer, NULL, NULL) : 0;
  if (body) g_object_unref(body);
  GBytes* bytes = g_bytes_new(buffer, size > 0 ? (gsize)size : 0);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, (gint64)g_bytes_get_size(bytes));
  webkit_uri_scheme_response_set_content_type(response, "application/json");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  const char* origin =
      soup_message_headers_get_one(webkit_uri_scheme_request_get_http_headers(request), "Origin");
  if (origin) soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin);
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

static WebKitWebContext* new_context_as_program(void) {
  char* base = g_build_filename(g_get_user_data_dir(), "bare-engine", "webview", NULL);
  char* cache = g_build_filename(base, "cache", NULL);
  char* cookies = g_build_filename(base, "cookies.sqlite", NULL);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", base, "base-cache-directory", cache, NULL);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                               cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_object_unref(data);
  g_free(cookies);
  g_free(cache);
  g_free(base);
  return context;
}

int main(int argc, char** argv) {
  mark("main");
  gboolean as_program = argc > 1 && strcmp(argv[1], "--as-program") == 0;
  if (as_program) argv[1] = argv[0], argv++, argc--;
  if (argc != 4) {
    fprintf(stderr, "usage: %s [--as-program] URL CERT_PEM HOST\n", argv[0]);
    return 2;
  }
  mark("platform-init");
  gtk_init(&argc, &argv);

  WebKitWebContext* context =
      as_program ? new_context_as_program() : webkit_web_context_get_default();
  GError* error = NULL;
  GTlsCertificate* cert = g_tls_certificate_new_from_file(argv[2], &error);
  if (!cert) {
    fprintf(stderr, "%s\n", error->message);
    return 1;
  }
  webkit_web_context_allow_tls_certificate_for_host(context, cert, argv[3]);
  webkit_web_context_register_uri_scheme(context, "bench-ipc", on_scheme_request, NULL, NULL);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bench-ipc");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench-ipc");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  add_echo_message(content, "bench");
  g_signal_connect(content, "script-message-with-reply-received::sink", G_CALLBACK(on_sink), NULL);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "sink", NULL);

  g_timeout_add(5, tick, NULL);
  mark("create-window");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare engine");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 860);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, NULL));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  mark("load-uri");
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(cert);
  return 0;
}
