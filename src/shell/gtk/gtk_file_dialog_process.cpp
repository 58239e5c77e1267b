#include "shell/gtk/gtk_file_dialog_process.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <csignal>
#include <memory>
#include <string>

#include "shell/gtk/file_dialog_messages.h"
#include "support/program_folder.h"

namespace vurn::shell::gtk {
namespace {

// More than any answer of a working helper; the rest is not read.
constexpr std::size_t answer_limit = 16 << 20;
constexpr gsize read_size = 64 << 10;

using RunHandle = std::shared_ptr<HelperRun>;

// GLib callbacks carry a reference to the run.
gpointer hold(const RunHandle& run) { return new RunHandle(run); }
RunHandle release(gpointer data) {
  std::unique_ptr<RunHandle> held(static_cast<RunHandle*>(data));
  return std::move(*held);
}

void finish(const RunHandle& run) {
  std::string_view output = run->output;
  auto line_end = output.find('\n');
  if (line_end == std::string_view::npos) return;  // no answer: drops `done`
  auto answer = decode_file_dialog_answer(output.substr(0, line_end));
  if (!answer) return;
  FileCompletion done = std::move(run->done);
  if (done) done(std::move(*answer));
}

void read_more(const RunHandle& run);

void on_read(GObject* stream, GAsyncResult* result, gpointer data) {
  RunHandle run = release(data);
  GError* error = nullptr;
  GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, &error);
  if (!bytes) return g_error_free(error);
  gsize size = 0;
  auto* chunk = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  run->output.append(chunk, size);
  g_bytes_unref(bytes);
  // The answer is the first line; the helper ends after writing it.
  bool whole = size == 0 || run->output.find('\n') != std::string::npos;
  if (whole || run->output.size() > answer_limit) return finish(run);
  read_more(run);
}

void read_more(const RunHandle& run) {
  g_input_stream_read_bytes_async(g_subprocess_get_stdout_pipe(run->process), read_size,
                                  G_PRIORITY_DEFAULT, nullptr, on_read, hold(run));
}

void send_unsent(const RunHandle& run);

// A helper that ends before reading its input shows up as a missing answer;
// the failed write itself says nothing more.
void on_written(GObject* stream, GAsyncResult* result, gpointer data) {
  RunHandle run = release(data);
  run->sending.clear();
  if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, nullptr)) return;
  send_unsent(run);
}

// One write at a time: a stream takes no second one while the first is on
// its way.
void send_unsent(const RunHandle& run) {
  if (!run->process || !run->sending.empty() || run->unsent.empty()) return;
  run->sending = std::move(run->unsent);
  run->unsent.clear();
  g_output_stream_write_all_async(g_subprocess_get_stdin_pipe(run->process), run->sending.data(),
                                  run->sending.size(), G_PRIORITY_DEFAULT, nullptr, on_written,
                                  hold(run));
}

// Writing to a helper that has ended must fail, not end the program with
// SIGPIPE; GIO ignores the signal as well once it uses sockets.
void ignore_broken_pipes() {
  static bool done = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)done;
}

// On X11 the helper's window counts as the answer to the user's last action
// in the program, so that the window manager gives it the focus.
std::string startup_id() {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return {};
  guint32 time = gdk_x11_display_get_user_time(display);
  if (time == 0) return {};
  return std::string(file_dialog_helper_name) + "_TIME" + std::to_string(time);
#else
  return {};
#endif
}

struct Launch {
  std::filesystem::path helper;
  std::string program_name;  // g_get_prgname(): the window manager's name for the program
  std::string startup_id;
};

// Off the main thread: even without copying the program's memory, starting
// a process from a large one takes tens of milliseconds.
void launch_helper(GTask* task, gpointer, gpointer data, GCancellable*) {
  const auto& launch = *static_cast<const Launch*>(data);
  // Other descriptors are close-on-exec already; not closing them one by
  // one lets GLib start the helper without copying the program (vfork).
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                       G_SUBPROCESS_FLAGS_INHERIT_FDS));
  if (!launch.startup_id.empty())
    g_subprocess_launcher_setenv(launcher, "DESKTOP_STARTUP_ID", launch.startup_id.c_str(), TRUE);
  const char* argv[] = {launch.helper.c_str(), launch.program_name.c_str(), nullptr};
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv, &error);
  g_object_unref(launcher);
  if (process)
    g_task_return_pointer(task, process, g_object_unref);
  else
    g_task_return_error(task, error);
}

// MESSAGE, an encoded request, for a run that has none yet. A helper still
// being started gets it once it runs.
void give_request(const RunHandle& run, std::string message) {
  run->request = message;
  run->unsent.append(std::move(message));
  send_unsent(run);
}

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  RunHandle run = release(data);
  GError* error = nullptr;
  run->process = static_cast<GSubprocess*>(g_task_propagate_pointer(G_TASK(result), &error));
  if (!run->process) return g_error_free(error);
  send_unsent(run);
  // A helper started ahead waits, held by whoever started it, to be shown.
  if (run->shown) read_more(run);
}

}  // namespace

HelperRun::~HelperRun() {
  if (!process) return;
  // Closed outright: the process object stays alive, holding itself, for as
  // long as the helper runs.
  g_output_stream_close(g_subprocess_get_stdin_pipe(process), nullptr, nullptr);
  g_object_unref(process);
}

RunHandle start_file_dialog_process(const std::filesystem::path& helper,
                                    const FileDialogRequest& request) {
  auto message = encode_file_dialog_request(request);
  if (!message) return nullptr;
  auto run = start_file_dialog_process(helper);
  give_request(run, std::move(*message));
  return run;
}

bool file_dialog_process_takes(const RunHandle& run, const FileDialogRequest& request) {
  if (run->shown) return false;
  auto message = encode_file_dialog_request(request);
  if (!message) return false;
  if (!run->request.empty()) return run->request == *message;
  give_request(run, std::move(*message));
  return true;
}

RunHandle start_file_dialog_process(const std::filesystem::path& helper) {
  ignore_broken_pipes();
  auto run = std::make_shared<HelperRun>();
  GTask* task = g_task_new(nullptr, nullptr, on_launched, hold(run));
  const char* program_name = g_get_prgname();
  g_task_set_task_data(task, new Launch{helper, program_name ? program_name : "", startup_id()},
                       [](gpointer launch) { delete static_cast<Launch*>(launch); });
  g_task_run_in_thread(task, launch_helper);
  g_object_unref(task);
  return run;
}

std::filesystem::path file_dialog_helper_beside_program() {
  return program_folder() / file_dialog_helper_name;
}

void show_file_dialog_process(const std::filesystem::path& helper, const FileDialogRequest& request,
                              FileCompletion done, RunHandle started) {
  RunHandle run = std::move(started);
  if (!run || !file_dialog_process_takes(run, request)) {
    run.reset();  // a helper started for another dialog ends
    run = start_file_dialog_process(helper, request);
    if (!run) return;  // drops `done`
  }
  run->done = std::move(done);
  run->shown = true;
  run->unsent.append(file_dialog_show_line).append("\n");
  // Else it is still being started, or could not be: then `done` goes with it.
  if (!run->process) return;
  send_unsent(run);
  read_more(run);
}

}  // namespace vurn::shell::gtk
