// The page's permission requests. Notifications asked for by a page of the
// service host itself (https) get a prompt, Allow or Block, whose answer is
// remembered per origin in the data folder; granted notifications appear on
// the desktop through the engine's own notification support, and clicking
// one raises the window. Camera, microphone and location requests, and
// notification requests from any other page, are denied without a prompt.
// Main thread only; the window's browser chrome owns it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vurn::shell::gtk {

// The remembered answers, origin to allowed or not, in one JSON file.
class NotificationChoices {
 public:
  explicit NotificationChoices(std::optional<std::filesystem::path> file);
  std::optional<bool> find(const std::string& origin) const;
  // Kept, and written at once; a file that cannot be written keeps the
  // answer for this run only.
  void remember(const std::string& origin, bool allowed);
  const std::map<std::string, bool>& all() const { return choices_; }

 private:
  std::optional<std::filesystem::path> file_;
  std::map<std::string, bool> choices_;
};

class Permissions {
 public:
  Permissions(GtkWindow* window, WebKitWebView* webview, std::string service_host,
              std::optional<std::filesystem::path> data_folder);
  ~Permissions();
  Permissions(const Permissions&) = delete;
  Permissions& operator=(const Permissions&) = delete;

  // The origin ("https://host[:port]") of a page that may be asked about
  // notifications: the service host itself over https; none otherwise.
  static std::optional<std::string> prompting_origin(std::string_view service_host,
                                                     std::string_view page_url);

 private:
  static gboolean on_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);
  static gboolean on_notification(WebKitWebView*, WebKitNotification* notification, gpointer self);
  static void on_initialize(WebKitWebContext* context, gpointer self);
  void ask(WebKitPermissionRequest* request, const std::string& origin);

  GtkWindow* window_;
  WebKitWebView* webview_;
  WebKitWebContext* context_;
  std::string service_host_;
  std::shared_ptr<NotificationChoices> choices_;
};

}  // namespace vurn::shell::gtk
