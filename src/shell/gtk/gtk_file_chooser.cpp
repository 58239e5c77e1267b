/*
 * Turns a FileDialogRequest into a GTK file chooser, and the user's answer into a list of file
 * locations. new_file_chooser makes the bare dialog and notes its kind on it; set_up_file_chooser
 * checks that note, applies the request and attaches request and completion to the dialog, which
 * owns them from then on. The response signal leads to on_response, which collects the selection,
 * destroys the dialog and calls the completion. A save name without an extension can take one
 * extra round through that signal.
 */
#include "shell/gtk/gtk_file_chooser.h"

#include <filesystem>

namespace vurn::shell::gtk {
namespace {

// What on_response needs once set-up has returned. It is attached to the dialog as object data and
// deleted with it.
struct PendingDialog {
  FileDialogRequest request;
  FileCompletion done;
};

// Looks the label up in GTK's own translations, so that the buttons read as in other GTK programs;
// without a translation the text comes back unchanged.
const char* gtk_text(const char* text) { return g_dgettext("gtk30", text); }

// The kind a chooser was made for, plus one, until it has its request.
constexpr const char* kind_key = "vurn-chooser-kind";

// The action does not say whether several items may be chosen; new_file_chooser sets that
// separately from the kind.
GtkFileChooserAction action_for(FileDialogKind kind) {
  switch (kind) {
    case FileDialogKind::save:
      return GTK_FILE_CHOOSER_ACTION_SAVE;
    case FileDialogKind::open_folder:
    case FileDialogKind::open_folders:
      return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case FileDialogKind::open_file:
    case FileDialogKind::open_files:
      break;
  }
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

const char* default_title(FileDialogKind kind) {
  switch (kind) {
    case FileDialogKind::save:
      return "Save File";
    case FileDialogKind::open_file:
      return "Open File";
    case FileDialogKind::open_files:
      return "Open Files";
    case FileDialogKind::open_folder:
      return "Select Folder";
    case FileDialogKind::open_folders:
      break;
  }
  return "Select Folders";
}

void add_filter(GtkFileChooser* chooser, const std::string& name,
                const std::vector<std::string>& patterns) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name.c_str());
  for (const auto& pattern : patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
  gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
}

void add_filters(GtkFileChooser* chooser, const FileDialogRequest& request) {
  for (const auto& filter : request.filters) {
    std::vector<std::string> patterns;
    // The extension comes without its dot: "png" becomes the pattern "*.png".
    for (const auto& extension : filter.extensions) patterns.push_back("*." + extension);
    add_filter(chooser, filter.name, patterns);
  }
  if (request.filters.empty() && request.all_files_when_unfiltered)
    add_filter(chooser, "All Files", {"*.*"});
}

// A folder opens the dialog there; a file opens its folder with the file
// named (save) or selected (open).
void set_start(GtkFileChooser* chooser, const FileDialogRequest& request) {
  bool saving = request.kind == FileDialogKind::save;
  if (request.default_path) {
    const auto& path = *request.default_path;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, path.c_str());
    } else if (saving) {
      // The path need not exist. A bare file name has no parent, so GTK keeps its own choice of
      // folder and only the name is set.
      if (path.has_parent_path())
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
      gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    } else {
      gtk_file_chooser_select_filename(chooser, path.c_str());
    }
  }
  // Comes after the default path so that the suggested name wins over the path's file name, while
  // the folder stays: /tmp/a.txt with the suggestion b.txt starts in /tmp with b.txt.
  if (saving && request.suggested_name)
    gtk_file_chooser_set_current_name(chooser, request.suggested_name->c_str());
}

std::vector<FileLocation> chosen_locations(GtkFileChooser* chooser) {
  std::vector<FileLocation> locations;
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* item = files; item; item = item->next) {
    GFile* file = G_FILE(item->data);
    FileLocation location;
    // A file without a local path, as on some remote mounts, is reported by its URI, so each
    // location has either `path` or `url` set.
    if (char* path = g_file_get_path(file)) {
      location.path = path;
      g_free(path);
    } else {
      char* uri = g_file_get_uri(file);
      location.url = uri;
      g_free(uri);
    }
    locations.push_back(std::move(location));
  }
  // The list and the reference held on each file belong to the caller, so both are released here.
  g_slist_free_full(files, g_object_unref);
  return locations;
}

// As the system dialog on Windows does with its default extension: a name
// chosen without extension gets one, and the dialog answers again so that
// the overwrite check sees the final name. True when it did so.
bool append_default_extension(GtkFileChooser* chooser, const FileDialogRequest& request) {
  if (request.kind != FileDialogKind::save || !request.default_extension) return false;
  char* chosen = gtk_file_chooser_get_filename(chooser);
  if (!chosen) return false;
  std::filesystem::path path(chosen);
  g_free(chosen);
  // This test also ends the extra round: "report" with the default "pdf" becomes "report.pdf",
  // which has an extension when the second response arrives. A name such as "v1.2" counts as
  // having one and is left alone.
  if (path.has_extension() || !path.has_filename()) return false;
  path += "." + *request.default_extension;
  gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
  gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
  // The new response is sent from an idle callback, after the current emission has returned. The
  // reference taken for it keeps the dialog object valid should the dialog be destroyed before the
  // callback runs.
  g_idle_add(
      [](gpointer dialog) -> gboolean {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        g_object_unref(dialog);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(chooser));
  return true;
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  std::optional<std::vector<FileLocation>> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    // The dialog stays open and keeps `pending`, because the repeated response comes back to this
    // function.
    if (append_default_extension(chooser, pending->request)) return;
    chosen = chosen_locations(chooser);
  }
  // Moved out before the dialog is destroyed, as `pending` goes with it. The completion thus runs
  // with the dialog already gone; for any response other than accept it gets an empty optional,
  // not an empty list.
  FileCompletion done = std::move(pending->done);
  gtk_widget_destroy(GTK_WIDGET(dialog));  // frees `pending`
  if (done) done(std::move(chosen));
}

}  // namespace

GtkWidget* new_file_chooser(FileDialogKind kind, GtkWindow* owner) {
  GtkFileChooserAction action = action_for(kind);
  const char* accept = kind == FileDialogKind::save                      ? "_Save"
                       : action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ? "_Select"
                                                                         : "_Open";
  GtkWidget* dialog = gtk_file_chooser_dialog_new(default_title(kind), owner, action,
                                                  gtk_text("_Cancel"), GTK_RESPONSE_CANCEL,
                                                  gtk_text(accept), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  if (owner) {
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  }
  gtk_file_chooser_set_select_multiple(
      GTK_FILE_CHOOSER(dialog),
      kind == FileDialogKind::open_files || kind == FileDialogKind::open_folders);
  // Without the plus one, a kind of value 0 would be stored as a null pointer, which is also what
  // reading a missing key gives.
  g_object_set_data(G_OBJECT(dialog), kind_key, GINT_TO_POINTER(static_cast<int>(kind) + 1));
  return dialog;
}

bool set_up_file_chooser(GtkWidget* dialog, FileDialogRequest request, FileCompletion done) {
  // Checked before anything is changed, so a refused request leaves the chooser as it was, still
  // ready for one of its own kind.
  if (g_object_get_data(G_OBJECT(dialog), kind_key) !=
      GINT_TO_POINTER(static_cast<int>(request.kind) + 1))
    return false;
  g_object_set_data(G_OBJECT(dialog), kind_key, nullptr);  // one request only
  if (request.title) gtk_window_set_title(GTK_WINDOW(dialog), request.title->c_str());
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  if (request.kind == FileDialogKind::save)
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, request.confirm_overwrite);
  if (request.can_create_directories)
    gtk_file_chooser_set_create_folders(chooser, *request.can_create_directories);
  // Both calls read the request, so they must come before it is moved into `pending`.
  add_filters(chooser, request);
  set_start(chooser, request);

  // Destroying the dialog (also with its owner) frees the request; a
  // completion not called by then is dropped.
  auto* pending = new PendingDialog{std::move(request), std::move(done)};
  g_object_set_data_full(G_OBJECT(dialog), "vurn-pending", pending,
                         [](gpointer p) { delete static_cast<PendingDialog*>(p); });
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  return true;
}

GtkWidget* build_file_chooser(FileDialogRequest request, GtkWindow* owner, FileCompletion done) {
  GtkWidget* dialog = new_file_chooser(request.kind, owner);
  // The result needs no check: the chooser was made just above for this request's kind and has had
  // no request yet.
  set_up_file_chooser(dialog, std::move(request), std::move(done));
  return dialog;
}

void show_file_chooser(FileDialogRequest request, GtkWindow* owner, FileCompletion done) {
  gtk_window_present(GTK_WINDOW(build_file_chooser(std::move(request), owner, std::move(done))));
}

}  // namespace vurn::shell::gtk
