/*
 * Answers the shell's requests to the operating system through GLib, /proc and the standard
 * library. Files are saved by atomic replacement, followed by a sweep of leftovers from
 * interrupted saves. Opening a target, running an installer and starting the program again all
 * launch a process without waiting for it, so success means only that the launch worked. GLib
 * errors pass through one helper that turns them into the text of a failed Result.
 */
#include "shell/gtk/gtk_system.h"

#include <gio/gio.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/os_error.h"
#include "shell/installer_launch.h"

namespace vurn::shell::gtk {
namespace {

// Takes ownership of the error and frees it, so the caller must not touch it afterwards. The text
// is copied first.
std::string take_error(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

// GLib writes "<name>.XXXXXX" (six letters and digits) beside the file and
// renames it over the file; a process killed in between leaves it behind.
// One unchanged for a minute belongs to no save still under way.
void remove_stale_siblings(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  const std::string prefix = file.filename().string() + ".";
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const auto now = fs::file_time_type::clock::now();
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // For "state.json" the prefix has 11 characters, so only names of 17 pass, such as
    // "state.json.K3XQ9A"; "state.json.backup1" is one too long and stays.
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return g_ascii_isalnum(c); }))
      continue;
    std::error_code ignored;
    // symlink_status does not follow links, so a link with a matching name is left alone, as is a
    // folder.
    if (it->symlink_status(ignored).type() != fs::file_type::regular) continue;
    auto changed = fs::last_write_time(it->path(), ignored);
    // A file whose time cannot be read is kept. So is one dated in the future, since its age comes
    // out negative.
    if (ignored || now - changed < std::chrono::minutes(1)) continue;
    fs::remove(it->path(), ignored);
  }
}

}  // namespace

Result<std::filesystem::path> GtkSystem::roaming_data_folder() {
  const char* dir = g_get_user_config_dir();
  if (!dir || !*dir) return fail("no configuration folder");
  return std::filesystem::path(dir);
}

Result<std::filesystem::path> GtkSystem::local_data_folder() {
  const char* dir = g_get_user_data_dir();
  if (!dir || !*dir) return fail("no data folder");
  return std::filesystem::path(dir);
}

std::filesystem::path GtkSystem::temp_folder() { return g_get_tmp_dir(); }

Result<void> GtkSystem::replace_file(const std::filesystem::path& file, std::string_view contents) {
  // A sibling file, flushed to disk, then renamed over the old one.
  GError* error = nullptr;
  // The length is passed explicitly, so the contents may hold zero bytes and need no terminator.
  // The mode 0666 is narrowed by the process's umask.
  if (!g_file_set_contents_full(file.c_str(), contents.data(), static_cast<gssize>(contents.size()),
                                static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                   G_FILE_SET_CONTENTS_DURABLE),
                                0666, &error))
    return fail(take_error(error));
  // Runs only after a successful save, and its own failures are dropped: the new contents are
  // already in place.
  remove_stale_siblings(file);
  return {};
}

Result<void> GtkSystem::open_with_system(std::string_view target,
                                         std::optional<std::string_view> application) {
  std::string text(target);
  GError* error = nullptr;
  if (application) {
    std::string app(*application);
    // No shell is involved, so a target with spaces or quotes reaches the application as a single
    // argument.
    const char* argv[] = {app.c_str(), text.c_str(), nullptr};
    if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                       nullptr, nullptr, &error))
      return fail(take_error(error));
    return {};
  }
  std::string uri = text;
  if (!g_uri_peek_scheme(text.c_str())) {
    char* file_uri = g_filename_to_uri(text.c_str(), nullptr, &error);
    if (!file_uri) return fail(take_error(error));
    uri = file_uri;
    g_free(file_uri);
  }
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
    return fail(take_error(error));
  return {};
}

// The desktop's default application for the installer file stands in for
// the Windows shell's "open"; the parameter string's arguments follow the
// file.
Result<void> GtkSystem::start_installer(const std::filesystem::path& file,
                                        std::string_view parameters) {
  GError* error = nullptr;
  GFile* gfile = g_file_new_for_path(file.c_str());
  GFileInfo* info = g_file_query_info(gfile, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                      G_FILE_QUERY_INFO_NONE, nullptr, &error);
  g_object_unref(gfile);
  if (!info) return fail(take_error(error));
  const char* type = g_file_info_get_content_type(info);
  GAppInfo* app = type ? g_app_info_get_default_for_type(type, FALSE) : nullptr;
  // The type string belongs to info, so info is released only after the lookup that reads it.
  g_object_unref(info);
  if (!app) return fail(g_dgettext("glib20", "No application is registered as handling this file"));

  std::vector<std::string> exec;
  const char* commandline = g_app_info_get_commandline(app);
  gchar** words = nullptr;
  if (commandline && g_shell_parse_argv(commandline, nullptr, &words, &error)) {
    for (gchar** w = words; *w; ++w) exec.emplace_back(*w);
    g_strfreev(words);
  } else {
    // The error must be null again before g_spawn_async below is given it. It is set only if
    // parsing failed, not if there was no command line.
    if (error) g_clear_error(&error);
    exec.emplace_back(g_app_info_get_executable(app));
  }
  g_object_unref(app);

  auto argv =
      shell::desktop_launch_argv(exec, file.string(), shell::split_windows_parameters(parameters));
  // Borrowed pointers into argv, which therefore must not change before the spawn.
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  if (!g_spawn_async(nullptr, raw.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                     &error))
    return fail(take_error(error));
  return {};
}

Result<std::filesystem::path> GtkSystem::executable_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail(os_error_text(ec.value()));
  return path;
}

std::vector<std::string> GtkSystem::startup_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  // Each argument ends with a zero byte: "app\0-x\0" gives "app" from 0 to 3 and "-x" from 4 to 6,
  // then start is 7, the size, and the loop ends without an extra empty entry. Empty arguments in
  // between are kept.
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all, start, end - start);
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());  // the program path
  return args;
}

Result<void> GtkSystem::spawn_self(const std::vector<std::string>& arguments) {
  auto exe = executable_path();
  if (!exe) return fail(exe.error());
  // The first entry becomes the new process's argv[0], which startup_arguments drops again on the
  // other side.
  std::vector<std::string> storage{exe->string()};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // Pointers are taken only once storage is complete, as a later insertion could move the strings.
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                     &error))
    return fail(take_error(error));
  return {};
}

void GtkSystem::exit_process(int code) {
  // _Exit skips destructors, atexit handlers and the flushing of C streams, so buffered output has
  // to be written out here.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace vurn::shell::gtk
