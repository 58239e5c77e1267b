// A scripted operating system for tests: fixed folders and arguments, and a
// record of installer starts. exit_process throws ProcessExited, so a test
// sees the exit instead of ending.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "shell/system.h"

namespace vurn::test {

// Not derived from std::exception, so a handler for that type lets it pass and the exit reaches
// the test.
struct ProcessExited {
  int code;
};

// One call of start_installer, kept with its arguments whether or not the start succeeded.
struct InstallerStart {
  std::filesystem::path file;
  std::string parameters;
};

class FakeSystem : public shell::System {
 public:
  // Serves as the roaming, local and temporary folder alike. It defaults to the machine's shared
  // temporary directory, so a test that writes files should set its own.
  std::filesystem::path temp = std::filesystem::temp_directory_path();
  Result<std::filesystem::path> executable = std::filesystem::path("/opt/vurn/vurn-desktop");
  std::vector<std::string> arguments;
  // The error start_installer reports, if any.
  std::optional<std::string> start_error;
  std::vector<InstallerStart> starts;
  std::vector<std::string> events;  // "start", "exit <code>"

  Result<std::filesystem::path> roaming_data_folder() override { return temp; }
  Result<std::filesystem::path> local_data_folder() override { return temp; }
  std::filesystem::path temp_folder() override { return temp; }
  // Really writes to disk, in binary mode so that line ends stay as given, unlike write_file
  // below, which reports success and writes nothing.
  Result<void> replace_file(const std::filesystem::path& file,
                            std::string_view contents) override {
    std::ofstream out(file, std::ios::binary);
    out << contents;
    if (!out) return fail("cannot write " + file.string());
    return {};
  }
  Result<void> open_with_system(std::string_view,
                                std::optional<std::string_view>) override {
    return {};
  }
  Result<void> start_installer(const std::filesystem::path& file,
                               std::string_view parameters) override {
    // Recorded before the scripted error is returned, so a failed start leaves an entry in both
    // lists too.
    events.push_back("start");
    starts.push_back({file, std::string(parameters)});
    if (start_error) return fail(*start_error);
    return {};
  }
  Result<std::filesystem::path> executable_path() override { return executable; }
  std::vector<std::string> startup_arguments() override { return arguments; }
  Result<void> spawn_self(const std::vector<std::string>&) override { return {}; }
  Result<void> write_file(const std::filesystem::path&, std::string_view) override { return {}; }
  // Throwing keeps the [[noreturn]] promise, since control does not come back to the caller. The
  // event is added first, for example "exit 0".
  [[noreturn]] void exit_process(int code) override {
    events.push_back("exit " + std::to_string(code));
    throw ProcessExited{code};
  }
};

}  // namespace vurn::test
