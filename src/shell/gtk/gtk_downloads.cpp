/*
 * Runs the downloads that one web view starts and shows each as a row in a bar over the page.
 * on_started checks the address against the service host, then the download's signals carry it on:
 * the response is checked again, a save dialog picks the target, the engine writes a partial file,
 * and finishing renames it into place. An Entry holds one download's state; the signal handlers
 * get it as a plain pointer, so it must stay in entries_ while they are connected, whereas the
 * dialog's completion holds it weakly.
 */
#include "shell/gtk/gtk_downloads.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "codec/url.h"
#include "codec/url_host.h"

namespace vurn::shell::gtk {
namespace {

// The process's file-creation mask, without changing it (umask() would, for
// every thread at once).
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  return 022;
}

std::string file_name_of(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

struct Downloads::Entry {
  Downloads* owner = nullptr;
  WebKitDownload* download = nullptr;
  std::string page;               // the page that started it
  std::string name;               // as suggested, then as chosen
  std::filesystem::path target;   // where the user chose to put it
  std::filesystem::path partial;  // what the engine writes meanwhile
  // Set before the code itself cancels a refused download or one whose file cannot be created, so
  // that the "failed" handler keeps the message already shown.
  bool failed = false;
  bool over = false;  // finished, failed or refused
  GtkWidget* row = nullptr;
  GtkWidget* label = nullptr;
  GtkWidget* progress = nullptr;
  GtkWidget* button = nullptr;

  ~Entry() {
    if (download) {
      g_signal_handlers_disconnect_by_data(download, this);
      g_object_unref(download);
    }
  }

  void say(const std::string& text) { gtk_label_set_text(GTK_LABEL(label), text.c_str()); }

  // The download is over: the row stays with its outcome until closed.
  void end(const std::string& text) {
    over = true;
    say(text);
    gtk_widget_hide(progress);
    gtk_button_set_label(GTK_BUTTON(button), "Close");
  }

  // Turned away before anything is asked or written.
  void refuse(const char* url) {
    failed = true;
    webkit_download_cancel(download);
    std::string host = url ? url : "";
    if (auto parsed = codec::parse_url(host.rfind("blob:", 0) == 0 ? host.substr(5) : host);
        parsed && parsed->host && !parsed->host->empty())
      host = *parsed->host;
    end("Download from " + host + " refused: only the service may download files.");
  }

  void discard_partial() {
    if (!partial.empty()) g_unlink(partial.c_str());
    partial.clear();
  }
};

Downloads::Downloads(WebKitWebView* webview, Dialogs& dialogs, std::string service_host)
    : webview_(webview),
      context_(webkit_web_view_get_context(webview)),
      dialogs_(dialogs),
      service_host_(std::move(service_host)) {
  rows_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_container_set_border_width(GTK_CONTAINER(rows_), 6);
  bar_ = gtk_frame_new(nullptr);
  g_object_ref_sink(bar_);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar_), "app-notification");
  gtk_container_add(GTK_CONTAINER(bar_), rows_);
  gtk_widget_set_halign(bar_, GTK_ALIGN_START);
  gtk_widget_set_valign(bar_, GTK_ALIGN_END);
  gtk_widget_set_margin_start(bar_, 16);
  gtk_widget_set_margin_bottom(bar_, 16);
  gtk_widget_show(rows_);
  // Keeps a show_all on a parent from revealing an empty bar; on_started shows it with the first
  // row and remove hides it after the last.
  gtk_widget_set_no_show_all(bar_, TRUE);
  g_signal_connect(context_, "download-started", G_CALLBACK(on_started), this);
}

Downloads::~Downloads() {
  g_signal_handlers_disconnect_by_data(context_, this);
  for (auto& entry : entries_) {
    // A download still running when the window goes is given up.
    if (!entry->over) {
      // Disconnected first, so that the cancel's "failed" signal does not run handlers on an entry
      // about to be deleted.
      g_signal_handlers_disconnect_by_data(entry->download, entry.get());
      webkit_download_cancel(entry->download);
    }
    entry->discard_partial();
  }
  entries_.clear();
  g_object_unref(bar_);
}

// Judges a download by host: a blob: address by the address inside it, a data: address, which has
// no host, by the page that started it. What does not parse is refused.
bool Downloads::allowed(std::string_view service_host, std::string_view url,
                        std::string_view page_url) {
  std::string_view address = url;
  if (address.rfind("blob:", 0) == 0) address.remove_prefix(5);
  auto parsed = codec::parse_url(address);
  if (parsed && !parsed->host && url.rfind("data:", 0) == 0) parsed = codec::parse_url(page_url);
  return parsed && codec::is_within_host(parsed->host_or_empty(), service_host);
}

void Downloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  // The signal comes from the context, which other web views may share; their downloads are
  // ignored.
  if (webkit_download_get_web_view(download) != self->webview_) return;
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  const char* page = webkit_web_view_get_uri(self->webview_);

  auto entry = std::make_shared<Entry>();
  entry->owner = self;
  entry->download = WEBKIT_DOWNLOAD(g_object_ref(download));
  entry->row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  entry->label = gtk_label_new("");
  gtk_label_set_ellipsize(GTK_LABEL(entry->label), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(entry->label), 60);
  entry->progress = gtk_progress_bar_new();
  gtk_widget_set_size_request(entry->progress, 160, -1);
  gtk_widget_set_valign(entry->progress, GTK_ALIGN_CENTER);
  entry->button = gtk_button_new_with_label("Cancel");
  gtk_box_pack_start(GTK_BOX(entry->row), entry->label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(entry->row), entry->progress, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(entry->row), entry->button, FALSE, FALSE, 0);
  gtk_widget_show_all(entry->row);
  gtk_box_pack_start(GTK_BOX(self->rows_), entry->row, FALSE, FALSE, 0);
  gtk_widget_show(self->bar_);
  self->entries_.push_back(entry);
  Entry* raw = entry.get();

  // While the download runs the button cancels it and leaves the "failed" handler to end the row;
  // afterwards it removes the row. remove deletes the entry, so nothing may use e after it.
  g_signal_connect(entry->button, "clicked", G_CALLBACK(+[](GtkButton*, Entry* e) {
                     if (e->over) return e->owner->remove(e);
                     webkit_download_cancel(e->download);
                   }),
                   raw);

  raw->page = page ? page : "";
  // Refused before the download's own signals are connected, so no dialog or file follows; the row
  // only reports it and can be closed.
  if (!allowed(self->service_host_, uri ? uri : "", raw->page)) return raw->refuse(uri);
  raw->say("Preparing download…");

  g_signal_connect(
      download, "decide-destination",
      G_CALLBACK(+[](WebKitDownload* d, gchar* suggested, Entry* e) -> gboolean {
        // Where the answer came from, after any redirect.
        WebKitURIResponse* response = webkit_download_get_response(d);
        const char* from = response ? webkit_uri_response_get_uri(response) : nullptr;
        if (from && !allowed(e->owner->service_host_, from, e->page)) {
          e->refuse(from);
          return TRUE;
        }
        e->name = suggested ? suggested : "";
        e->say("Where to save " + e->name + "?");
        FileDialogRequest request;
        request.kind = FileDialogKind::save;
        request.suggested_name = e->name;
        request.confirm_overwrite = true;
        // The handler has only a plain pointer, so the owning shared pointer is looked up to make
        // a weak one. The row may be closed or the window gone before the dialog answers; lock
        // then gives nothing and the answer is dropped.
        std::weak_ptr<Entry> weak;
        for (auto& held : e->owner->entries_)
          if (held.get() == e) weak = held;
        e->owner->dialogs_.show_file_dialog(
            std::move(request), [weak](std::optional<std::vector<FileLocation>> chosen) {
              auto entry = weak.lock();
              if (!entry) return;
              // No choice, or one that is not a local file, cancels. The target is still empty, so
              // the row ends as "Download cancelled."
              if (!chosen || chosen->empty() || !chosen->front().is_local()) {
                webkit_download_cancel(entry->download);
                return;
              }
              entry->target = chosen->front().path;
              entry->name = file_name_of(entry->target);
              // Private until complete, beside the target so that
              // the move is a rename.
              std::string pattern =
                  (entry->target.parent_path() / ("." + entry->name + ".XXXXXX.part")).string();
              // Fills in the X's of pattern in place and creates the file, so for report.pdf the
              // partial might be .report.pdf.k3Tz9Q.part. Mode 0600 keeps it to the user
              // meanwhile.
              int fd = g_mkstemp_full(pattern.data(), O_RDWR, 0600);
              if (fd < 0) {
                std::string why = g_strerror(errno);
                entry->failed = true;
                webkit_download_cancel(entry->download);
                entry->end("Could not save " + entry->name + ": " + why);
                return;
              }
              close(fd);
              entry->partial = pattern;
              entry->say("Downloading " + entry->name);
              // The partial file already exists, empty, from g_mkstemp_full; without this the
              // engine would not write over it.
              webkit_download_set_allow_overwrite(entry->download, TRUE);
              webkit_download_set_destination(entry->download, entry->partial.c_str());
            });
        return TRUE;  // the destination follows the dialog's answer
      }),
      raw);
  g_signal_connect(download, "notify::estimated-progress",
                   G_CALLBACK(+[](WebKitDownload* d, GParamSpec*, Entry* e) {
                     gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(e->progress),
                                                   webkit_download_get_estimated_progress(d));
                   }),
                   raw);
  g_signal_connect(
      download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, Entry* e) {
        // Tells a stop that already put its reason in the row from a user's cancel or an engine
        // error, which still need one.
        bool was_refused = e->failed;
        e->failed = true;
        e->discard_partial();
        if (was_refused) return;  // already says why
        if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
          e->end(e->target.empty() ? "Download cancelled."
                                   : "Download of " + e->name + " cancelled.");
        else
          e->end("Download of " + e->name + " failed: " + error->message);
      }),
      raw);
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload*, Entry* e) {
                     if (e->failed || e->partial.empty()) return;  // "failed" came first
                     // With umask 022 this gives 0666 & ~022 = 0644, the mode of an ordinary new
                     // file. Done before the rename, so the target appears complete with its final
                     // mode.
                     g_chmod(e->partial.c_str(), 0666 & ~current_umask());
                     if (g_rename(e->partial.c_str(), e->target.c_str()) != 0) {
                       std::string why = g_strerror(errno);
                       e->failed = true;
                       e->discard_partial();
                       e->end("Could not save " + e->name + ": " + why);
                       return;
                     }
                     e->partial.clear();
                     e->end("Downloaded " + e->name + ".");
                   }),
                   raw);
}

// The row goes first because its pointer is read from the entry, which the erase then deletes.
void Downloads::remove(Entry* entry) {
  gtk_widget_destroy(entry->row);
  std::erase_if(entries_, [entry](const auto& held) { return held.get() == entry; });
  if (entries_.empty()) gtk_widget_hide(bar_);
}

}  // namespace vurn::shell::gtk
