// Command lines for Windows processes, built so that CommandLineToArgvW and
// the C runtime both read back exactly the arguments that went in. Text
// only: this header compiles on every system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vurn::shell::win32 {

// An argument after the program path: left bare when it holds no blank, tab,
// line feed, vertical tab or double quote and is not empty; otherwise quoted,
// with each double quote escaped by a backslash and the backslashes right
// before a double quote or the closing quote doubled. Quoting never produces
// "" inside a quoted run, which the parsers read differently.
inline std::string quote_argument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos)
    return std::string(argument);
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    out += c;
    backslashes = 0;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

// The program path is read without escapes, up to the next double quote,
// and a path cannot hold one: quoting it whole is always right.
inline std::string quote_program_path(std::string_view program) {
  return "\"" + std::string(program) + "\"";
}

// Arguments after the program path, each quoted, joined by single blanks.
inline std::string join_arguments(const std::vector<std::string>& arguments) {
  std::string out;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) out += ' ';
    out += quote_argument(arguments[i]);
  }
  return out;
}

// The whole command line of a new process: program path, then arguments.
inline std::string command_line(std::string_view program,
                                const std::vector<std::string>& arguments) {
  std::string out = quote_program_path(program);
  if (!arguments.empty()) out += ' ' + join_arguments(arguments);
  return out;
}

}  // namespace vurn::shell::win32
