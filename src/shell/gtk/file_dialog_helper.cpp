// vurn-file-dialog: shows one of the program's file dialogs in a process of
// its own. Reads the request (one line of JSON) from standard input, shows
// GTK's file chooser, writes the answer (one line of JSON) to standard output
// and ends. It also ends, without an answer, when its standard input closes:
// the program that asked has gone.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "shell/gtk/file_dialog_messages.h"
#include "shell/gtk/gtk_file_chooser.h"

namespace {

using namespace vurn::shell;

constexpr std::size_t request_limit = 16 << 20;

int fail_with(std::string_view text) {
  std::string line = std::string(gtk::file_dialog_helper_name) + ": ";
  line.append(text).append("\n");
  std::fputs(line.c_str(), stderr);
  return 2;
}

// The first line of standard input, read byte-wise so that nothing after it
// is taken from the descriptor that is then watched for its end.
std::optional<std::string> read_request_line() {
  std::string line;
  char byte = 0;
  while (line.size() < request_limit) {
    ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    if (byte == '\n') return line;
    line += byte;
  }
  return std::nullopt;
}

gboolean on_input(gint fd, GIOCondition, gpointer) {
  char buffer[256];
  ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got < 0 && errno == EINTR) return G_SOURCE_CONTINUE;
  if (got > 0) return G_SOURCE_CONTINUE;  // nothing more is expected; ignored
  _exit(0);
}

void write_answer(const std::optional<std::vector<FileLocation>>& chosen) {
  std::string answer = gtk::encode_file_dialog_answer(chosen);
  std::fwrite(answer.data(), 1, answer.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  auto line = read_request_line();
  if (!line) return fail_with("no request on standard input");
  auto request = gtk::decode_file_dialog_request(*line);
  if (!request) return fail_with(request.error());
  if (!gtk_init_check(&argc, &argv)) return fail_with("cannot open the display");

  g_unix_fd_add(STDIN_FILENO, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, nullptr);
  gtk::show_file_chooser(std::move(*request), nullptr,
                         [](std::optional<std::vector<FileLocation>> chosen) {
                           write_answer(chosen);
                           gtk_main_quit();
                         });
  gtk_main();
  return 0;
}
