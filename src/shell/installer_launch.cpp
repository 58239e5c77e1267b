/*
 * Prepares what an installer start needs without starting anything: a path and UTF-16 arguments
 * for the Windows shell, or an argument vector for a Linux desktop application. The functions keep
 * no state and work only on what they are given. The list split_windows_parameters returns has the
 * form desktop_launch_argv takes as its extra arguments.
 */
#include "shell/installer_launch.h"

#include "support/utf8.h"

namespace vurn::shell {

std::string msiexec_path(std::optional<std::string_view> systemroot) {
  if (!systemroot) return "msiexec.exe";
  return std::string(*systemroot) + "\\System32\\msiexec.exe";
}

ShellOpenRequest shell_open_request(std::string_view file, std::string_view parameters) {
  return ShellOpenRequest{
      .verb = u"open",
      .file = utf8_to_utf16(file),
      .parameters = utf8_to_utf16(parameters),
  };
}

bool shell_open_succeeded(std::intptr_t result) { return result > 32; }

std::vector<std::string> split_windows_parameters(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  bool in_argument = false;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if ((c == ' ' || c == '\t') && !quoted) {
      if (in_argument) out.push_back(std::move(current));
      current.clear();
      in_argument = false;
      ++i;
      continue;
    }
    // Set before the character is examined, so that a bare pair of quotes still yields an empty
    // argument.
    in_argument = true;
    if (c == '\\') {
      std::size_t run = text.find_first_not_of('\\', i);
      if (run == std::string_view::npos) run = text.size();
      std::size_t count = run - i;
      // Backslashes count as escapes only before a double quote.
      if (run < text.size() && text[run] == '"') {
        // Each pair gives one backslash and an odd one left over escapes the quote. Three
        // backslashes and a quote give one backslash and a literal quote; with two, the quote is
        // left for the next pass, where it opens or closes quoting.
        current.append(count / 2, '\\');
        if (count % 2 == 1) {
          current += '"';
          ++run;
        }
      } else {
        current.append(count, '\\');
      }
      i = run;
    } else if (c == '"') {
      // A doubled quote inside quotes is one literal quote and quoting goes on: "a""b" gives a"b.
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        current += '"';
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
    } else {
      current += c;
      ++i;
    }
  }
  // Text ending inside an open quote still counts as an argument.
  if (in_argument) out.push_back(std::move(current));
  return out;
}

std::vector<std::string> desktop_launch_argv(const std::vector<std::string>& exec,
                                             const std::string& file,
                                             const std::vector<std::string>& extra) {
  std::vector<std::string> argv;
  bool file_placed = false;
  for (const auto& word : exec) {
    std::string expanded;
    bool dropped_code = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      // A percent sign ending the word has no code after it and is kept as it is.
      if (word[i] != '%' || i + 1 == word.size()) {
        expanded += word[i];
        continue;
      }
      char code = word[++i];
      if (code == '%') {
        expanded += '%';
      } else if (std::string_view("fFuU").find(code) != std::string_view::npos && !file_placed) {
        expanded += file;
        file_placed = true;
      } else {
        // Later file codes land here too, since file_placed is already set: the file appears once.
        dropped_code = true;
      }
    }
    // A word that was only a dropped field code disappears.
    if (!(dropped_code && expanded.empty())) argv.push_back(std::move(expanded));
  }
  if (!file_placed) argv.push_back(file);
  argv.insert(argv.end(), extra.begin(), extra.end());
  return argv;
}

}  // namespace vurn::shell
