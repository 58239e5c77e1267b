/*
 * Exercises the system services against the real machine: known folders, replacing files, and
 * starting programs. File tests work in a scratch folder and compare its complete listing, so a
 * stray temporary file shows up. Launch tests start this same test program as the child and
 * compare the arguments it received with those sent, which checks the quoting from end to end.
 * Failures are compared with the system's text for one particular error code.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <fstream>

#include "shell/win32/win32_command_line.h"
#include "shell/win32/win32_error.h"
#include "shell/win32/win32_system.h"
#include "shell/win32/win32_text.h"
#include "support/paths.h"
#include "win32_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using vurn::shell::win32::Win32System;
using vurn::shell::win32::windows_error_text;
using vurn::test::win32::arguments_seen_by_child;
using vurn::test::win32::read_file;
using vurn::test::win32::ScratchFolder;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(vurn::utf8_of(entry.path().filename()));
  // Directory iteration has no fixed order, so the names are sorted to make the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

void write_text(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

void age_by_minutes(const fs::path& file, int minutes) {
  // The right to write attributes is enough for changing a file's times.
  HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks{{now.dwLowDateTime, now.dwHighDateTime}};
  // File times count units of 100 ns, 10,000,000 to the second, so 2 minutes is 1,200,000,000
  // units. The cast comes first to keep the multiplication in 64 bits.
  ticks.QuadPart -= static_cast<ULONGLONG>(minutes) * 60 * 10'000'000;
  FILETIME then{ticks.LowPart, ticks.HighPart};
  // Changes just the last-write time; the null arguments leave the creation and access times
  // alone.
  SetFileTime(handle, nullptr, nullptr, &then);
  CloseHandle(handle);
}

TEST(Win32System, KnownFoldersAreExistingAbsoluteFolders) {
  Win32System system;
  auto roaming = system.roaming_data_folder();
  auto local = system.local_data_folder();
  ASSERT_TRUE(roaming) << roaming.error();
  ASSERT_TRUE(local) << local.error();
  for (const fs::path& folder : {*roaming, *local, system.temp_folder()}) {
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
  }
  // Guards against both calls resolving to the same folder.
  EXPECT_NE(*roaming, *local);
}

TEST(Win32System, ReplaceFileReplacesAndLeavesNoSibling) {
  ScratchFolder folder;
  Win32System system;
  const fs::path file = folder.path() / ".window-state.json";
  ASSERT_TRUE(system.replace_file(file, "first"));
  EXPECT_EQ(read_file(file), "first");
  ASSERT_TRUE(system.replace_file(file, "second, longer"));
  EXPECT_EQ(read_file(file), "second, longer");
  // Going from longer content to none would expose a write that left the old tail in place.
  ASSERT_TRUE(system.replace_file(file, ""));
  EXPECT_EQ(read_file(file), "");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{".window-state.json"});
}

TEST(Win32System, ReplaceFileIntoAMissingFolderFailsAndCreatesNothing) {
  ScratchFolder folder;
  auto replaced = Win32System().replace_file(folder.path() / "missing" / "f.json", "x");
  ASSERT_FALSE(replaced);
  // The error must be the one for a missing folder, not the one for a missing file.
  EXPECT_EQ(replaced.error(), windows_error_text(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(names_in(folder.path()).empty());
}

TEST(Win32System, ReplaceFileRemovesOnlyOldLeftOverSiblings) {
  ScratchFolder folder;
  const fs::path file = folder.path() / "f.json";
  // One name for each rule. Old123 has a six-character suffix and is aged, so it goes. New456 has
  // the same shape but was just written, longer1 has seven characters, and g.json.Old789 belongs
  // to another file, so these three stay.
  for (const char* name : {"f.json.Old123", "f.json.New456", "f.json.longer1", "g.json.Old789"})
    write_text(folder.path() / name, "left over");
  age_by_minutes(folder.path() / "f.json.Old123", 2);
  age_by_minutes(folder.path() / "f.json.longer1", 2);
  age_by_minutes(folder.path() / "g.json.Old789", 2);
  ASSERT_TRUE(Win32System().replace_file(file, "new"));
  EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"f.json", "f.json.New456",
                                                               "f.json.longer1", "g.json.Old789"}));
}

TEST(Win32System, ExecutablePathIsThisProgram) {
  auto path = Win32System().executable_path();
  ASSERT_TRUE(path) << path.error();
  EXPECT_TRUE(path->is_absolute());
  EXPECT_TRUE(fs::is_regular_file(*path));
  EXPECT_EQ(path->stem(), "vurn_win32_tests");
}

// What the system's own parser reads back from a command line.
std::vector<std::string> parsed_by_system(const std::string& line) {
  int count = 0;
  // The array and its strings are one allocation, which is why a single LocalFree releases them.
  wchar_t** words = CommandLineToArgvW(vurn::shell::win32::widen(line).c_str(), &count);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(vurn::shell::win32::narrow(std::wstring(words[i])));
  LocalFree(words);
  return out;
}

const std::vector<std::string> awkward_arguments = {"plain",
                                                    "",
                                                    "two words",
                                                    "C:\\My Files\\",
                                                    "a\"b",
                                                    "\"",
                                                    "\\",
                                                    "\\\\\"",
                                                    "x\\\\",
                                                    "/P",
                                                    "--flag=va lue",
                                                    "caf\xc3\xa9 \xf0\x9f\x98\x80",
                                                    "\t",
                                                    "end\\"};

TEST(Win32System, CommandLineComesBackUnchangedFromTheSystemsParser) {
  const std::string program = "C:\\Program Files\\Vurn\\vurn.exe";
  auto expected = awkward_arguments;
  // The parser returns the program as the first word, so the expected list needs it too.
  expected.insert(expected.begin(), program);
  EXPECT_EQ(parsed_by_system(vurn::shell::win32::command_line(program, awkward_arguments)),
            expected);
}

TEST(Win32System, SpawnSelfStartsThisProgramWithTheSameArguments) {
  Win32System system;
  auto seen = arguments_seen_by_child([&] { return system.spawn_self(awkward_arguments); });
  ASSERT_TRUE(seen) << seen.error();
  EXPECT_EQ(*seen, awkward_arguments);
}

TEST(Win32System, StartInstallerOpensTheFileWithTheParameterString) {
  Win32System system;
  auto program = system.executable_path();
  ASSERT_TRUE(program);
  // Here the parameters are one ready-made string, not a list to be quoted. Its last part reads
  // "C:\My Files\\" once the C++ escapes are resolved, and the doubled backslash before the quote
  // collapses to one in the child.
  auto seen = arguments_seen_by_child(
      [&] { return system.start_installer(*program, "/P /R /UPDATE /ARGS \"C:\\My Files\\\\\""); });
  ASSERT_TRUE(seen) << seen.error();
  EXPECT_EQ(*seen, (std::vector<std::string>{"/P", "/R", "/UPDATE", "/ARGS", "C:\\My Files\\"}));
}

TEST(Win32System, OpenWithANamedProgramPassesTheTargetAsItsOneArgument) {
  Win32System system;
  auto program = system.executable_path();
  ASSERT_TRUE(program);
  // Holds spaces and quotes, so it would arrive split or altered if it were not quoted and escaped
  // as a single argument.
  const std::string target = "C:\\My Files\\say \"hi\".txt";
  auto seen = arguments_seen_by_child(
      [&] { return system.open_with_system(target, vurn::utf8_of(*program)); });
  ASSERT_TRUE(seen) << seen.error();
  EXPECT_EQ(*seen, std::vector<std::string>{target});
}

TEST(Win32System, StartInstallerReportsAMissingFile) {
  ScratchFolder folder;
  auto started = Win32System().start_installer(folder.path() / "missing.exe", "/S");
  ASSERT_FALSE(started);
  // The folder exists and only the file is missing, hence this code and not the one for a missing
  // path.
  EXPECT_EQ(started.error(), windows_error_text(ERROR_FILE_NOT_FOUND));
}

}  // namespace
