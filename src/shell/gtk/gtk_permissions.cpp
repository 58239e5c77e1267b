/*
 * Answers WebKit's permission requests for one web view and keeps the notification answers in a
 * JSON file. A request is sorted by kind, then by the page's origin, then by a remembered answer;
 * an origin without one gets a dialog, whose response both stores the answer and settles the
 * request. The stored answers are also handed to the web context when it asks for its initial
 * notification permissions. The choices are shared with open dialogs, which may outlast the object
 * that opened them.
 */
#include "shell/gtk/gtk_permissions.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "codec/json_reader.h"
#include "codec/url.h"

namespace vurn::shell::gtk {
namespace {

constexpr const char* choices_file = "notification-permissions.json";

// The prompt's answer reaches the request only while both are alive.
struct Pending {
  // A reference of its own, taken in ask() and released with the signal's closure, because the
  // request is settled after on_request has returned.
  WebKitPermissionRequest* request;
  std::string origin;
  std::shared_ptr<NotificationChoices> choices;
};

// Builds a new list holding a new origin object per match; the caller frees both.
GList* origins_where(const NotificationChoices& choices, bool allowed) {
  GList* list = nullptr;
  for (const auto& [origin, choice] : choices.all())
    if (choice == allowed)
      list = g_list_prepend(list, webkit_security_origin_new_for_uri(origin.c_str()));
  return list;
}

}  // namespace

NotificationChoices::NotificationChoices(std::optional<std::filesystem::path> file)
    : file_(std::move(file)) {
  // Without a file the choices start empty and last for this run only.
  if (!file_) return;
  std::ifstream in(*file_);
  if (!in) return;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto json = codec::read_json(text);
  if (!json || !json->is_object()) return;  // unreadable: asked again
  // Entries that are not booleans are skipped one by one: {"a": true, "b": "yes"} keeps a, and b
  // counts as never answered.
  for (const auto& [origin, allowed] : json->items())
    if (allowed.is_boolean()) choices_[origin] = allowed.get<bool>();
}

// None means no answer yet and leads to a prompt, whereas false is a remembered Block.
std::optional<bool> NotificationChoices::find(const std::string& origin) const {
  auto it = choices_.find(origin);
  if (it == choices_.end()) return std::nullopt;
  return it->second;
}

void NotificationChoices::remember(const std::string& origin, bool allowed) {
  choices_[origin] = allowed;
  if (!file_) return;
  std::error_code ec;
  std::filesystem::create_directories(file_->parent_path(), ec);
  // Written under a second name in the same folder, then renamed over the real file, so a reader
  // finds either the old answers or the new ones.
  auto temporary = *file_;
  temporary += ".new";
  {
    // The block closes the stream, and so flushes it, before the rename.
    std::ofstream out(temporary, std::ios::trunc);
    out << nlohmann::json(choices_).dump(2) << '\n';
    if (!out) return;
  }
  std::filesystem::rename(temporary, *file_, ec);
}

Permissions::Permissions(GtkWindow* window, WebKitWebView* webview, std::string service_host,
                         std::optional<std::filesystem::path> data_folder)
    : window_(window),
      webview_(webview),
      context_(webkit_web_view_get_context(webview)),
      service_host_(std::move(service_host)),
      choices_(std::make_shared<NotificationChoices>(
          data_folder ? std::optional(*data_folder / choices_file) : std::nullopt)) {
  g_signal_connect(webview_, "permission-request", G_CALLBACK(on_request), this);
  g_signal_connect(webview_, "show-notification", G_CALLBACK(on_notification), this);
  g_signal_connect(context_, "initialize-notification-permissions", G_CALLBACK(on_initialize),
                   this);
}

Permissions::~Permissions() {
  // The handlers carry a bare pointer to this object, so they must go before it does; the web view
  // and its context must still be alive here.
  g_signal_handlers_disconnect_by_data(context_, this);
  g_signal_handlers_disconnect_by_data(webview_, this);
}

std::optional<std::string> Permissions::prompting_origin(std::string_view service_host,
                                                         std::string_view page_url) {
  auto url = codec::parse_url(page_url);
  if (!url || url->scheme != "https" || url->host_or_empty() != service_host) return std::nullopt;
  std::string origin = "https://" + *url->host;
  if (url->port) origin += ":" + std::to_string(*url->port);
  return origin;
}

void Permissions::on_initialize(WebKitWebContext* context, gpointer data) {
  auto* self = static_cast<Permissions*>(data);
  GList* allowed = origins_where(*self->choices_, true);
  GList* blocked = origins_where(*self->choices_, false);
  webkit_web_context_initialize_notification_permissions(context, allowed, blocked);
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
  g_list_free_full(blocked, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

gboolean Permissions::on_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
  auto* self = static_cast<Permissions*>(data);
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    // Camera, microphone, location and the rest: never granted.
    webkit_permission_request_deny(request);
    // TRUE ends the signal here, so WebKit's default handler does not run.
    return TRUE;
  }
  // The engine names no requesting frame: the request is judged by the
  // top-level page.
  const char* page = webkit_web_view_get_uri(self->webview_);
  auto origin = prompting_origin(self->service_host_, page ? page : "");
  if (!origin) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  if (auto known = self->choices_->find(*origin)) {
    if (*known)
      webkit_permission_request_allow(request);
    else
      webkit_permission_request_deny(request);
    return TRUE;
  }
  self->ask(request, *origin);
  // Handled, though perhaps not yet settled: the dialog does not block, and its response decides
  // later.
  return TRUE;
}

void Permissions::ask(WebKitPermissionRequest* request, const std::string& origin) {
  GtkWidget* dialog = gtk_message_dialog_new(
      window_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "Show notifications from %s?", service_host_.c_str());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "%s",
      "The dashboard asks to show notifications on the desktop. Vurn remembers the answer.");
  gtk_window_set_title(GTK_WINDOW(dialog), "Notifications");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Block", GTK_RESPONSE_REJECT, "_Allow",
                         GTK_RESPONSE_ACCEPT, nullptr);
  // Owned by the connection below, whose destroy notify frees it also when the dialog goes with
  // its parent window unanswered.
  auto* pending = new Pending{WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), origin, choices_};
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, Pending* p) {
        if (response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_REJECT) {
          bool allowed = response == GTK_RESPONSE_ACCEPT;
          p->choices->remember(p->origin, allowed);
          if (allowed)
            webkit_permission_request_allow(p->request);
          else
            webkit_permission_request_deny(p->request);
        } else {
          // Closed without an answer: denied for now, asked again next time.
          webkit_permission_request_deny(p->request);
        }
        // Destroying the dialog drops the connection that owns p, so this comes last.
        gtk_widget_destroy(GTK_WIDGET(d));
      }),
      pending,
      [](gpointer data, GClosure*) {
        auto* p = static_cast<Pending*>(data);
        g_object_unref(p->request);
        delete p;
      },
      GConnectFlags(0));
  gtk_widget_show(dialog);
}

gboolean Permissions::on_notification(WebKitWebView*, WebKitNotification* notification,
                                      gpointer data) {
  auto* self = static_cast<Permissions*>(data);
  // Shown by the engine on the desktop; a click on it brings the window up.
  g_signal_connect_object(notification, "clicked", G_CALLBACK(gtk_window_present), self->window_,
                          G_CONNECT_SWAPPED);
  // FALSE lets WebKit's default handler go on to show the notification.
  return FALSE;
}

}  // namespace vurn::shell::gtk
