#include "shell/gtk/gtk_platform.h"

#include <atomic>
#include <filesystem>

#include "codec/url_host.h"
#include "shell/gtk/gtk_ipc.h"
#include "shell/gtk/gtk_spell_check.h"
#include "shell/gtk/gtk_webview_setup.h"
#include "shell/gtk/gtk_window.h"

namespace vurn::shell::gtk {
namespace {

std::atomic<bool> g_loop_ended{false};

gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// Runs `task` once on the main loop, at `priority`.
void queue(int priority, std::function<void()> task) {
  g_idle_add_full(priority, run_posted, new std::function<void()>(std::move(task)), delete_posted);
}

bool webview_runtime_present() {
  std::error_code ec;
  return std::filesystem::exists(VURN_WEBKIT_PROCESS_DIR "/WebKitWebProcess", ec);
}

void show_missing_runtime_dialog() {
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                             "Could not find the WebKitGTK web view runtime.");
  gtk_window_set_title(GTK_WINDOW(dialog), "Error");
  gtk_message_dialog_format_secondary_markup(
      GTK_MESSAGE_DIALOG(dialog), "%s",
      "Please make sure that the WebKitGTK 4.1 runtime (package "
      "<a href=\"https://packages.debian.org/bookworm/libwebkit2gtk-4.1-0\">"
      "libwebkit2gtk-4.1-0</a>) is installed.\n\n"
      "You may have it installed in another location, but it is not available "
      "to this program.");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace

GtkPlatform::GtkPlatform() = default;

GtkPlatform::~GtkPlatform() {
  if (extra_cert_) g_object_unref(extra_cert_);
  if (website_policies_) g_object_unref(website_policies_);
  if (context_) g_object_unref(context_);
  if (loop_) g_main_loop_unref(loop_);
}

Result<void> GtkPlatform::init(const EngineEnvironment& environment) {
  main_thread_ = std::this_thread::get_id();
  // Without this GTK names the windows after the executable file ("vurn-desktop"
  // and "Vurn-desktop"); desktops match a window to its desktop entry by that
  // class (StartupWMClass on X11, the application id on Wayland), so it must
  // not depend on what the file is called.
  if (!environment.program_class.empty()) g_set_prgname(environment.program_class.c_str());
  if (!environment.application_name.empty())
    g_set_application_name(environment.application_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return fail("failed to initialize GTK");
  if (!environment.program_class.empty()) gdk_set_program_class(environment.program_class.c_str());

  // Compiled rules are loaded without a check of their own, so they are kept
  // only in the user's own data folder; without one they are compiled in a
  // private folder for each run.
  if (environment.user_data_folder)
    content_rules_dir_ = *environment.user_data_folder / "webview" / "content-rules";
  top_frame_rules_.emplace(content_rules_dir_);
  // Loading them overlaps the engine's start below.
  if (!environment.top_frame_rules.empty()) top_frame_rules_->prepare(environment.top_frame_rules);

  WebKitWebsiteDataManager* data = nullptr;
  if (environment.user_data_folder) {
    auto base = *environment.user_data_folder / "webview";
    auto cache = base / "cache";
    data = webkit_website_data_manager_new("base-data-directory", base.c_str(),
                                           "base-cache-directory", cache.c_str(), nullptr);
  } else {
    data = webkit_website_data_manager_new(nullptr);
  }
  context_ = webkit_web_context_new_with_website_data_manager(data);
  // The window shows remote content: keep the web process sandboxed.
  webkit_web_context_set_sandbox_enabled(context_, TRUE);
  load_web_extension(context_);
  if (environment.user_data_folder) {
    auto cookies = *environment.user_data_folder / "webview" / "cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  g_object_unref(data);
  set_preferred_language(context_);
  enable_spell_checking(context_);
  webview_settings_ = environment.webview;
  service_host_ = environment.trusted_host;
  data_folder_ = environment.user_data_folder;
  website_policies_ = new_website_policies(webview_settings_);

  if (!environment.extra_trusted_cert_pem.empty()) {
    GError* error = nullptr;
    extra_cert_ =
        g_tls_certificate_new_from_pem(environment.extra_trusted_cert_pem.c_str(), -1, &error);
    if (!extra_cert_) {
      std::string text = error->message;
      g_error_free(error);
      return fail(text);
    }
    trusted_host_ = environment.trusted_host;
    webkit_web_context_allow_tls_certificate_for_host(context_, extra_cert_, trusted_host_.c_str());
  }

  if (environment.default_icon_size > 0 &&
      environment.default_icon_rgba.size() ==
          static_cast<std::size_t>(environment.default_icon_size * environment.default_icon_size *
                                   4)) {
    int size = environment.default_icon_size;
    GdkPixbuf* icon =
        gdk_pixbuf_new_from_data(environment.default_icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                 size, size, size * 4, nullptr, nullptr);
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
  }
  loop_ = g_main_loop_new(nullptr, FALSE);
  return {};
}

int GtkPlatform::run(Host& host) {
  host_ = &host;
  // Below the engine's own deliveries (RunLoop::dispatch runs at priority
  // 100, WTF's RunLoopSourcePriority::RunLoopDispatcher): what the engine
  // finished before the loop began, such as the windows' compiled rules,
  // arrives first, so that the first window starts its load as it is made
  // rather than after it is shown.
  queue(G_PRIORITY_DEFAULT_IDLE, [this] { host_->on_loop_started(); });
  g_main_loop_run(loop_);
  g_loop_ended = true;
  return exit_code_;
}

void GtkPlatform::quit(int code) {
  exit_code_ = code;
  if (loop_) g_main_loop_quit(loop_);
}

bool GtkPlatform::post(std::function<void()> task) {
  if (g_loop_ended) return false;
  // Always queued, also from the main thread: the caller may be inside a
  // handler that must return first.
  queue(G_PRIORITY_DEFAULT, std::move(task));
  return true;
}

bool GtkPlatform::on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

Result<std::shared_ptr<Window>> GtkPlatform::create_window(const WindowOptions& options) {
  if (!webview_runtime_present()) {
    show_missing_runtime_dialog();
    return fail("the WebKitGTK web view runtime is not available");
  }
  auto window = std::make_shared<GtkShellWindow>(*this, *host_, options, context_);
  window->load();
  gtk_widget_realize(GTK_WIDGET(window->gtk_window()));
  return std::shared_ptr<Window>(window);
}

std::vector<Monitor> GtkPlatform::monitors() {
  std::vector<Monitor> out;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return out;
  int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    out.push_back(Monitor{{area.x * scale, area.y * scale},
                          {static_cast<std::uint32_t>(area.width * scale),
                           static_cast<std::uint32_t>(area.height * scale)},
                          static_cast<double>(scale)});
  }
  return out;
}

void GtkPlatform::configure_webview(WebKitWebView* webview) {
  apply_webview_settings(webview, webview_settings_);
  if (extra_cert_)
    g_signal_connect(webview, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), this);
}

gboolean GtkPlatform::on_tls_errors(WebKitWebView* webview, gchar* failing_uri,
                                    GTlsCertificate* certificate, GTlsCertificateFlags,
                                    gpointer data) {
  auto* self = static_cast<GtkPlatform*>(data);
  // Only the compiled certificate, and only for the service host's
  // subdomains (the host itself is allowed at start).
  if (!g_tls_certificate_is_same(certificate, self->extra_cert_)) return FALSE;
  GUri* uri = g_uri_parse(failing_uri, G_URI_FLAGS_NONE, nullptr);
  if (!uri) return FALSE;
  std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  g_uri_unref(uri);
  if (!codec::is_subdomain_of(host, self->trusted_host_)) return FALSE;
  webkit_web_context_allow_tls_certificate_for_host(self->context_, certificate, host.c_str());
  webkit_web_view_load_uri(webview, failing_uri);
  return TRUE;
}

}  // namespace vurn::shell::gtk

namespace vurn::shell {
std::unique_ptr<Platform> make_platform() { return std::make_unique<gtk::GtkPlatform>(); }
}  // namespace vurn::shell
