#include <gtest/gtest.h>

#include "update/installer_command.h"
#include "shell/installer_launch.h"
#include "update/package_format.h"

namespace {

using namespace std::string_literals;
using vurn::update::InstallMode;
using vurn::update::PackageFormat;

TEST(PackageFormat, ToldByTheFirstBytes) {
  const std::pair<std::string, std::optional<PackageFormat>> cases[] = {
      {"PK\x03\x04rest"s, PackageFormat::zip},
      {"PK\x05\x06"s, PackageFormat::zip},
      {"PK\x07\x08"s, PackageFormat::zip},
      {"PK00PK\x03\x04"s, PackageFormat::zip},
      {"PK\x03\x06"s, std::nullopt},
      {"PK00PK\x05\x06"s, std::nullopt},
      {"MZ"s, PackageFormat::nsis},
      {"MZPK\x03\x04"s, PackageFormat::nsis},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s, PackageFormat::msi},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A"s, std::nullopt},
      // Debian packages: ar archives whose first member is debian-binary.
      {"!<arch>\ndebian-binary   0"s, PackageFormat::deb},
      {"!<arch>\ndebian-binary/  0"s, PackageFormat::deb},
      {"!<arch>\ndebian-binary  "s, std::nullopt},
      {"!<arch>\ndebian-binaryX  0"s, std::nullopt},
      {"!<arch>\ncontrol.tar.xz  0"s, std::nullopt},
      {"!<arch>\n"s, std::nullopt},
      {""s, std::nullopt},
      {"#!/bin/sh"s, std::nullopt},
  };
  for (const auto& [bytes, expected] : cases) {
    auto format = vurn::update::detect_package_format(bytes);
    if (expected) {
      ASSERT_TRUE(format) << bytes;
      EXPECT_EQ(*format, *expected) << bytes;
    } else {
      ASSERT_FALSE(format) << bytes;
      EXPECT_EQ(format.error(), "invalid updater binary format");
    }
  }
}

TEST(NsisArgument, QuotedForSpaceTabSlashOrEmptyWithBackslashesBeforeQuotesDoubled) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"C:\\My Files\\", "\"C:\\My Files\\\\\""},
      {"C:\\dir\\", "C:\\dir\\"},
      {"a\tb", "\"a\tb\""},
      {"/flag", "\"/flag\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\"b", "a\\\"b"},
      {"a\\\"b", "a\\\\\\\"b"},
      {"back\\\\slash", "back\\\\slash"},
  };
  for (auto [argument, escaped] : cases)
    EXPECT_EQ(vurn::update::escape_nsis_argument(argument), escaped) << argument;
}

TEST(NsisArgument, ComesBackUnchangedThroughTheCommandLine) {
  std::vector<std::string> arguments = {"plain",    "",   "C:\\My Files\\", "a\"b", "x y",
                                        "a\\\\\"b", "/P", "tail\\"};
  std::vector<std::string> escaped;
  for (const auto& a : arguments) escaped.push_back(vurn::update::escape_nsis_argument(a));
  EXPECT_EQ(vurn::shell::split_windows_parameters(vurn::update::join_parameters(escaped)),
            arguments);
}

TEST(MsiArgument, QuotesDoubledTwiceAndPropertyFormForDashEquals) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"", "\"\"\"\""},
      {"two words", "\"\"two words\"\""},
      {"say\"hi", "\"\"say\"\"\"\"hi\"\""},
      {"-key=some value", "-key=\"\"some value\"\""},
      {"-flag value", "\"\"-flag value\"\""},
      {"-key=a=b c", "-key=\"\"a=b c\"\""},
      {"-k=\"q\"", "-k=\"\"\"\"\"\"q\"\"\"\"\"\""},
  };
  for (auto [argument, escaped] : cases)
    EXPECT_EQ(vurn::update::escape_msi_argument(argument), escaped) << argument;
}

TEST(InstallerArguments, NsisListForEachMode) {
  using vurn::update::nsis_arguments;
  EXPECT_EQ(vurn::update::join_parameters(nsis_arguments(InstallMode::passive, {}, {})),
            "/P /R /UPDATE /ARGS");
  EXPECT_EQ(vurn::update::join_parameters(nsis_arguments(InstallMode::quiet, {}, {})),
            "/S /R /UPDATE /ARGS");
  EXPECT_EQ(vurn::update::join_parameters(
                nsis_arguments(InstallMode::basic_ui, {"C:\\My Files\\", "--x"}, {"/D=1"})),
            "/UPDATE /ARGS \"C:\\My Files\\\\\" --x /D=1");
}

TEST(InstallerArguments, MsiListForEachMode) {
  using vurn::update::msi_arguments;
  const std::string path = "C:\\Temp\\Vurn-0.2.7-updater-Ab3xY9\\Vurn-0.2.7-installer.msi";
  EXPECT_EQ(vurn::update::join_parameters(msi_arguments(path, InstallMode::passive, {}, {})),
            "/i \"" + path + "\" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\"");
  EXPECT_EQ(vurn::update::join_parameters(
                msi_arguments(path, InstallMode::quiet, {"a b", "-k=v w"}, {"X=1", "Y=2"})),
            "/i \"" + path +
                "\" /quiet /promptrestart X=1 Y=2 AUTOLAUNCHAPP=True "
                "LAUNCHAPPARGS=\"\"\"a b\"\" -k=\"\"v w\"\"\"");
  EXPECT_EQ(msi_arguments(path, InstallMode::basic_ui, {}, {})[2], "/qb+");
}

TEST(InstallerLaunch, MsiexecFromSystemRoot) {
  EXPECT_EQ(vurn::shell::msiexec_path("C:\\Windows"), "C:\\Windows\\System32\\msiexec.exe");
  EXPECT_EQ(vurn::shell::msiexec_path(std::nullopt), "msiexec.exe");
}

TEST(InstallerLaunch, ShellOpenOfTheFileWithParameters) {
  auto request = vurn::shell::shell_open_request("C:\\T\\Vurn-0.2.7-installer.exe", "/P /R");
  EXPECT_EQ(request.verb, u"open");
  EXPECT_EQ(request.file, u"C:\\T\\Vurn-0.2.7-installer.exe");
  EXPECT_EQ(request.parameters, u"/P /R");
  EXPECT_EQ(request.show_command, 5);
  EXPECT_EQ(request.file.c_str()[request.file.size()], u'\0');
  EXPECT_FALSE(vurn::shell::shell_open_succeeded(2));
  EXPECT_FALSE(vurn::shell::shell_open_succeeded(32));
  EXPECT_TRUE(vurn::shell::shell_open_succeeded(33));
}

TEST(InstallerLaunch, SplitsParametersTheWindowsWay) {
  using vurn::shell::split_windows_parameters;
  using V = std::vector<std::string>;
  EXPECT_EQ(split_windows_parameters("/P /R  /UPDATE\t/ARGS"), (V{"/P", "/R", "/UPDATE", "/ARGS"}));
  EXPECT_EQ(split_windows_parameters(""), V{});
  EXPECT_EQ(split_windows_parameters("\"\" x"), (V{"", "x"}));
  EXPECT_EQ(split_windows_parameters("a\\\\b \"c d\""), (V{"a\\\\b", "c d"}));
  EXPECT_EQ(split_windows_parameters("\"a\"\"b\" \\\\\"q r\""), (V{"a\"b", "\\q r"}));
}

TEST(InstallerLaunch, DesktopCommandTakesTheFileThenTheArguments) {
  using vurn::shell::desktop_launch_argv;
  using V = std::vector<std::string>;
  EXPECT_EQ(desktop_launch_argv({"wine", "start", "/unix", "%f"}, "/t/setup.exe", {"/P", "/R"}),
            (V{"wine", "start", "/unix", "/t/setup.exe", "/P", "/R"}));
  EXPECT_EQ(desktop_launch_argv({"runner", "%U", "%i", "--name=%c", "100%%"}, "/t/a b.exe", {}),
            (V{"runner", "/t/a b.exe", "--name=", "100%"}));
  EXPECT_EQ(desktop_launch_argv({"open-it"}, "/t/x.exe", {"/S"}), (V{"open-it", "/t/x.exe", "/S"}));
  EXPECT_EQ(desktop_launch_argv({"two", "%f", "%F"}, "/t/x", {}), (V{"two", "/t/x"}));
}

}  // namespace
