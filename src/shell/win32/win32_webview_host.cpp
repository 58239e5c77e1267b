#include "shell/win32/win32_webview_host.h"

#include <cctype>

#include "codec/url.h"
#include "codec/url_host.h"
#include "generated/embedded.h"

namespace vurn::shell::win32 {
namespace {

enum class Status { answered = 200, failed = 400, refused = 422 };

// Posts the call's one answer to the document that made it, as
// "ID\nSTATUS\nTEXT". Once that document is gone, or the web view closed,
// the answer goes nowhere: no other document sees it.
class DocumentReply final : public ReplySink {
 public:
  DocumentReply(std::weak_ptr<WebViewHost::AnswerRoute> route, std::string id)
      : route_(std::move(route)), id_(std::move(id)) {
    if (auto route_now = route_.lock()) document_ = route_now->document;
  }

  void answer(bool success, std::string json) override {
    respond(success ? Status::answered : Status::failed, json);
  }
  void refuse(std::string reason) override { respond(Status::refused, reason); }
  void drop() override { route_.reset(); }

 private:
  void respond(Status status, const std::string& text) {
    auto route = route_.lock();
    route_.reset();
    if (!route || !route->engine || route->document != document_) return;
    route->engine->post_to_document(id_ + "\n" + std::to_string(static_cast<int>(status)) + "\n" +
                                    text);
  }

  std::weak_ptr<WebViewHost::AnswerRoute> route_;
  std::string id_;
  std::uint64_t document_ = 0;
};

bool is_call_id(std::string_view id) {
  if (id.empty() || id.size() > 16) return false;
  for (char c : id)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The base64 text of a PEM certificate, without its armour and line breaks.
std::string pem_body(std::string_view pem) {
  std::string body;
  for (std::size_t at = 0; at < pem.size();) {
    auto end = pem.find('\n', at);
    if (end == std::string_view::npos) end = pem.size();
    std::string_view line = pem.substr(at, end - at);
    at = end + 1;
    if (line.starts_with("-----")) continue;
    for (char c : line)
      if (!std::isspace(static_cast<unsigned char>(c))) body += c;
  }
  return body;
}

std::string embedded_text(std::span<const unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::vector<std::pair<EngineSwitch, bool>> engine_switches(const WebViewSettings& settings) {
  return {
      {EngineSwitch::status_bar, settings.status_bar},
      {EngineSwitch::default_context_menus, settings.default_context_menu},
      {EngineSwitch::zoom_control, settings.zoom},
      {EngineSwitch::pinch_zoom, settings.pinch_zoom},
      {EngineSwitch::developer_tools, settings.developer_tools},
      {EngineSwitch::scripts, settings.scripts},
      // The page bridge's transport.
      {EngineSwitch::web_messages, true},
      {EngineSwitch::browser_accelerator_keys, settings.browser_shortcut_keys},
      {EngineSwitch::swipe_navigation, settings.swipe_navigation},
      {EngineSwitch::external_drop, settings.external_drops},
  };
}

std::string top_level_only(std::string_view script) {
  // Read before any script of the page runs, and `top` cannot be redefined.
  std::string wrapped = "if (window === window.top) {\n";
  wrapped += script;
  wrapped += "\n}\n";
  return wrapped;
}

std::string origin_of(std::string_view uri) {
  auto url = codec::parse_url(uri);
  if (!url || !url->host || url->host->empty()) return "null";
  static constexpr std::string_view with_origin[] = {"http", "https", "ws", "wss", "ftp"};
  bool special = false;
  for (auto scheme : with_origin) special = special || url->scheme == scheme;
  if (!special) return "null";
  std::string origin = url->scheme + "://" + *url->host;
  if (url->port) origin += ":" + std::to_string(*url->port);
  return origin;
}

WebViewHost::WebViewHost(Host& host, Window& window, WebViewConfig config)
    : host_(host), window_(window), config_(std::move(config)) {}

WebViewHost::~WebViewHost() { close(); }

void WebViewHost::start(std::unique_ptr<Engine> engine) {
  if (closed_) {
    engine->close();
    return;
  }
  engine_ = std::move(engine);
  route_->engine = engine_.get();
  for (auto [which, on] : engine_switches(config_.settings)) engine_->set_switch(which, on);
  if (bounds_) engine_->set_bounds(*bounds_);

  std::vector<std::string> scripts;
  scripts.push_back(top_level_only(embedded_text(embedded::script_bridge_relay_webview2)));
  for (const auto& script : config_.page_scripts) scripts.push_back(top_level_only(script));
  scripts_pending_ = scripts.size();
  // Nothing loads before every script is in force: the first document
  // already has the bridge.
  for (auto& script : scripts) {
    engine_->add_document_script(std::move(script), [this, alive = std::weak_ptr(route_)] {
      if (alive.expired() || closed_ || scripts_pending_ == 0) return;
      if (--scripts_pending_ == 0) engine_->navigate(config_.url);
    });
  }
}

void WebViewHost::resize(RECT client) {
  bounds_ = client;
  if (engine_) engine_->set_bounds(client);
}

void WebViewHost::execute_script(std::string_view script) {
  if (engine_) engine_->execute_script(script);
}

void WebViewHost::close() {
  if (closed_) return;
  closed_ = true;
  route_->engine = nullptr;
  route_ = std::make_shared<AnswerRoute>();
  if (engine_) engine_->close();
  engine_.reset();
}

bool WebViewHost::on_navigation_starting(const TopLevelNavigation& navigation) {
  // Every top-level navigation and each of its redirects, whatever the
  // scheme; refusing may hand the URL to the system.
  if (!config_.navigation_hook) return true;
  return config_.navigation_hook(navigation.url) == Navigation::allow;
}

bool WebViewHost::on_frame_navigation_starting(std::string_view) {
  // Frames are never submitted to the hook.
  return true;
}

void WebViewHost::on_document_started() {
  ++route_->document;
  host_.on_document_started(window_);
}

void WebViewHost::on_page_loaded() { host_.on_page_loaded(window_); }

bool WebViewHost::on_new_window_requested(std::string_view) {
  // Handled without a window: nothing opens, nothing is handed on.
  return true;
}

void WebViewHost::on_web_message(WebMessage message) {
  // Only the top-level document has the bridge.
  if (!message.top_level || closed_) return;
  auto id_end = message.text.find('\n');
  if (id_end == std::string::npos || !is_call_id(std::string_view(message.text).substr(0, id_end)))
    return;
  std::string id = message.text.substr(0, id_end);
  // The origin the engine reported takes the place of the identifier.
  std::string origin = origin_of(message.source);
  message.text.replace(0, id_end, origin);
  PageCall call;
  call.reply = std::make_shared<DocumentReply>(route_, std::move(id));
  call.message = std::move(message.text);
  host_.on_page_call(&window_, std::move(call));
}

bool WebViewHost::on_server_certificate_error(std::string_view url, std::string_view pem) {
  if (config_.extra_trusted_cert_pem.empty() || config_.trusted_host.empty()) return false;
  auto parsed = codec::parse_url(url);
  if (!parsed || parsed->scheme != "https") return false;
  std::string host = parsed->host_or_empty();
  if (!codec::is_within_host(host, config_.trusted_host)) return false;
  std::string wanted = pem_body(config_.extra_trusted_cert_pem);
  return !wanted.empty() && pem_body(pem) == wanted;
}

}  // namespace vurn::shell::win32
