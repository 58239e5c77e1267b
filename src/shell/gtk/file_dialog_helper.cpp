// vurn-file-dialog [PROGRAM_NAME]: shows one of the program's file dialogs in
// a process of its own. Reads the request (one line of JSON) from standard
// input and builds GTK's file chooser for it (a save dialog is built ahead
// while no request has come yet); shows it once the line "show" follows;
// writes the answer (one line of JSON) to standard output and ends. It also
// ends, without an answer, when its standard input closes: the program that
// asked has gone, or started the helper ahead of a dialog it then did not
// show. The dialog takes the program's name and window class (for the window
// manager) and window icon.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "generated/file_dialog_embedded.h"
#include "shell/gtk/file_dialog_messages.h"
#include "shell/gtk/gtk_file_chooser.h"

namespace {

using namespace vurn::shell;

constexpr std::size_t request_limit = 16 << 20;
constexpr int icon_size = 32;

int fail_with(std::string_view text) {
  std::string line = std::string(gtk::file_dialog_helper_name) + ": ";
  line.append(text).append("\n");
  std::fputs(line.c_str(), stderr);
  return 2;
}

// The next line of standard input, read byte-wise so that nothing after it
// is taken from the descriptor that is then watched for its end. None when
// the input ends first; `nothing_came` when it ends before its first byte.
std::optional<std::string> read_line(bool& nothing_came) {
  std::string line;
  nothing_came = false;
  char byte = 0;
  while (line.size() < request_limit) {
    ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      nothing_came = line.empty();
      return std::nullopt;
    }
    if (byte == '\n') return line;
    line += byte;
  }
  return std::nullopt;
}

// Whether standard input has something to read (or has ended) already.
bool input_waiting() {
  pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
  return ::poll(&input, 1, 0) > 0;
}

gboolean on_input(gint fd, GIOCondition, gpointer) {
  char buffer[256];
  ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got < 0 && errno == EINTR) return G_SOURCE_CONTINUE;
  if (got > 0) return G_SOURCE_CONTINUE;  // nothing more is expected; ignored
  _exit(0);
}

void set_window_icon() {
  const auto& rgba = vurn::file_dialog_embedded::window_icon_rgba;
  if (rgba.size() != std::size_t(icon_size * icon_size * 4)) return;
  GdkPixbuf* icon = gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon_size,
                                             icon_size, icon_size * 4, nullptr, nullptr);
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);
}

void write_answer(const std::optional<std::vector<FileLocation>>& chosen) {
  std::string answer = gtk::encode_file_dialog_answer(chosen);
  std::fwrite(answer.data(), 1, answer.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // The program ignores SIGPIPE, and the way it starts the helper
  // (posix_spawn) keeps that; what the helper starts in turn should not.
  std::signal(SIGPIPE, SIG_DFL);
  // Ready before the request comes: the program may start the helper while
  // it still decides what the dialog is for.
  if (argc > 1 && *argv[1]) g_set_prgname(argv[1]);
  if (!gtk_init_check(nullptr, nullptr)) return fail_with("cannot open the display");
  // The program's name is also its window class: the desktop groups the
  // dialogs with the program's window and gives them its entry's icon.
  if (argc > 1 && *argv[1]) gdk_set_program_class(argv[1]);
  set_window_icon();

  // Started before the program knew what the dialog is for: a save dialog,
  // the one asked for ahead, is built meanwhile, with what the first chooser
  // of a process loads (icon theme, fonts, places), and takes the request
  // when it comes.
  GtkWidget* ahead = nullptr;
  if (!input_waiting()) {
    ahead = gtk::new_file_chooser(FileDialogKind::save, nullptr);
    gtk_widget_realize(ahead);
  }

  bool nothing_came = false;
  auto line = read_line(nothing_came);
  if (!line) return nothing_came ? 0 : fail_with("no request on standard input");
  auto request = gtk::decode_file_dialog_request(*line);
  if (!request) return fail_with(request.error());

  // Built, if it was not ahead, while the program still checks what the
  // dialog is for.
  auto done = [](std::optional<std::vector<FileLocation>> chosen) {
    write_answer(chosen);
    gtk_main_quit();
  };
  GtkWidget* dialog = ahead;
  if (!ahead || !gtk::set_up_file_chooser(ahead, *request, done)) {
    if (ahead) gtk_widget_destroy(ahead);
    dialog = gtk::build_file_chooser(std::move(*request), nullptr, done);
    gtk_widget_realize(dialog);
  }
  auto show = read_line(nothing_came);
  if (!show) return 0;  // not to be shown after all
  if (*show != gtk::file_dialog_show_line) return fail_with("expected \"show\" after the request");

  g_unix_fd_add(STDIN_FILENO, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, nullptr);
  gtk_window_present(GTK_WINDOW(dialog));
  gtk_main();
  return 0;
}
