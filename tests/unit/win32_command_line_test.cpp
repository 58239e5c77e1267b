#include <gtest/gtest.h>

#include "shell/win32/win32_command_line.h"
#include "shell/installer_launch.h"

namespace {

using vurn::shell::win32::command_line;
using vurn::shell::win32::join_arguments;
using vurn::shell::win32::quote_argument;

TEST(Win32CommandLine, QuotesOnlyWhatTheParserWouldSplitOrStrip) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      {"line\nfeed", "\"line\nfeed\""},
      {"C:\\dir\\", "C:\\dir\\"},
      {"C:\\My Files\\", "\"C:\\My Files\\\\\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"a\\\\b c", "\"a\\\\b c\""},
      {"/flag", "/flag"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (auto [argument, quoted] : cases) EXPECT_EQ(quote_argument(argument), quoted) << argument;
}

TEST(Win32CommandLine, ArgumentsComeBackUnchangedThroughTheParser) {
  const std::vector<std::string> arguments = {"plain",
                                              "",
                                              "two words",
                                              "C:\\My Files\\",
                                              "a\"b",
                                              "\"",
                                              "\\",
                                              "\\\\\"",
                                              "x\\\\",
                                              "  ",
                                              "quote at end\"",
                                              "\"\"",
                                              "\xf0\x9f\x98\x80 emoji",
                                              "\t"};
  EXPECT_EQ(vurn::shell::split_windows_parameters(join_arguments(arguments)), arguments);
}

TEST(Win32CommandLine, ProgramPathIsQuotedWholeAndArgumentsFollow) {
  EXPECT_EQ(command_line("C:\\Program Files\\Vurn\\vurn.exe", {}),
            "\"C:\\Program Files\\Vurn\\vurn.exe\"");
  EXPECT_EQ(command_line("C:\\vurn.exe", {"--flag", "two words", ""}),
            "\"C:\\vurn.exe\" --flag \"two words\" \"\"");
}

}  // namespace
