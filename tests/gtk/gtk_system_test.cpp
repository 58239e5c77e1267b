#include "shell/gtk/gtk_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace vurn::shell::gtk {
namespace {

namespace fs = std::filesystem;

class ReplaceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vurn-replace-file-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir_;
};

// A file rewritten in place would show the new text through a second link
// to it, and would be empty for a moment; a replaced one never is.
TEST_F(ReplaceFile, PutsANewFileInPlaceOfTheOld) {
  fs::path file = dir_ / ".window-state.json";
  std::ofstream(file) << "old";
  fs::create_hard_link(file, dir_ / "old-link");

  ASSERT_TRUE(GtkSystem().replace_file(file, "new"));

  EXPECT_EQ(read(file), "new");
  EXPECT_EQ(read(dir_ / "old-link"), "old");
  std::size_t entries = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
  EXPECT_EQ(entries, 2u) << "no sibling file left behind";
}

// A save killed between writing its sibling and renaming it leaves the
// sibling; the next save removes those that no save can still be using.
TEST_F(ReplaceFile, RemovesSiblingsThatKilledSavesLeft) {
  fs::path file = dir_ / ".window-state.json";
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  for (const char* name :
       {".window-state.json.Ab3xY9", ".window-state.json.000000", ".window-state.json.Ab3xY",
        ".window-state.json.Ab3x-9", "other.Ab3xY9", ".window-state.json.Fresh1"}) {
    std::ofstream(dir_ / name) << "{";
    if (std::string_view(name) != ".window-state.json.Fresh1")
      fs::last_write_time(dir_ / name, long_ago);
  }
  fs::create_directory(dir_ / ".window-state.json.Dir123");
  fs::last_write_time(dir_ / ".window-state.json.Dir123", long_ago);

  ASSERT_TRUE(GtkSystem().replace_file(file, "new"));

  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.insert(entry.path().filename());
  // A fresh one may belong to a save under way in another copy of the program.
  EXPECT_EQ(left, (std::set<std::string>{
                      ".window-state.json", ".window-state.json.Ab3xY", ".window-state.json.Ab3x-9",
                      "other.Ab3xY9", ".window-state.json.Fresh1", ".window-state.json.Dir123"}));
}

TEST_F(ReplaceFile, FailsWithoutTheDirectory) {
  EXPECT_FALSE(GtkSystem().replace_file(dir_ / "missing" / "file", "new"));
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

}  // namespace
}  // namespace vurn::shell::gtk
