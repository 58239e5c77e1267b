// The geometry file against a program killed while it saves: a child
// process saves the file over and over with the real save function and the
// real system, and is killed at varied moments; every time, the file that
// is left loads, with either the old records or the new ones.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "shell/gtk/gtk_system.h"
#include "state/window_state_file.h"

namespace vurn::state {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Files left beside the geometry file.
std::size_t siblings(const fs::path& dir) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename() != window_state_file_name) ++count;
  return count;
}

TEST(WindowStateFileCrash, AKilledSaveLeavesTheOldOrTheNewRecords) {
  const fs::path dir =
      fs::temp_directory_path() / ("vurn-state-crash-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // One small record and a file of many: a torn write would show.
  const GeometryRecords small{{"main", {1000, 700, 10, 20, 10, 20, false, true, true, false}}};
  GeometryRecords large;
  for (int i = 0; i < 300; ++i)
    large["window-" + std::to_string(i)] = {800u + i, 600,        i,    -i,   0,
                                            0,        i % 2 == 0, true, true, false};
  shell::gtk::GtkSystem system;
  ASSERT_TRUE(save_window_state(system, dir, small));

  std::mt19937 random(7);
  std::uniform_int_distribution<int> moment_us(0, 4000);
  int mid_save = 0;
  for (int kill_number = 0; kill_number < 100; ++kill_number) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        (void)save_window_state(system, dir, large);
        (void)save_window_state(system, dir, small);
      }
    }
    std::size_t before = siblings(dir);
    std::this_thread::sleep_for(std::chrono::microseconds(moment_us(random)));
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);

    auto records = parse_window_state(read(dir / window_state_file_name));
    ASSERT_TRUE(records) << "after kill " << kill_number << ": " << records.error();
    EXPECT_TRUE(*records == small || *records == large) << "after kill " << kill_number;
    if (siblings(dir) > before) ++mid_save;
  }
  // Most kills land between the sibling's creation and its rename.
  EXPECT_GT(mid_save, 0);

  // What the killed saves left goes with the next save, once it is old
  // enough to belong to no save under way.
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  for (const auto& entry : fs::directory_iterator(dir)) fs::last_write_time(entry, long_ago);
  ASSERT_TRUE(save_window_state(system, dir, small));
  EXPECT_EQ(siblings(dir), 0u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vurn::state
