// Where the compiled top-frame rules are kept: the engine loads them without
// a check of its own, so only from a folder no other user can write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "gtk_test_support.h"
#include "shell/gtk/gtk_platform.h"
#include "shell/gtk/gtk_top_frame_rules.h"
#include "shell/gtk/private_folder.h"

namespace vurn::shell::gtk {
namespace {

namespace fs = std::filesystem;

TEST(PrivateFolder, IsNewOnlyTheUsersAndGoesWithItsContents) {
  auto first = PrivateFolder::create("vurn-test");
  auto second = PrivateFolder::create("vurn-test");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->path(), second->path());
  EXPECT_EQ(first->path().parent_path(), fs::path(g_get_tmp_dir()));
  struct stat info {};
  ASSERT_EQ(stat(first->path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, getuid());

  fs::path kept = first->path();
  fs::create_directory(kept / "inner");
  std::ofstream(kept / "inner" / "rules") << "compiled";
  {
    PrivateFolder moved = std::move(*first);
    EXPECT_TRUE(fs::exists(kept / "inner" / "rules"));
  }
  EXPECT_FALSE(fs::exists(kept));
}

class RulesLocation : public test::NeedsDisplay {};

TEST_F(RulesLocation, KeptInTheDataFolderOnly) {
  auto data = PrivateFolder::create("vurn-test-data");
  ASSERT_TRUE(data);
  {
    GtkPlatform platform;
    ASSERT_TRUE(platform.init({.user_data_folder = data->path()}));
    ASSERT_TRUE(platform.content_rules_dir());
    EXPECT_EQ(*platform.content_rules_dir(), data->path() / "webview" / "content-rules");
  }
  // Without a data folder there is no place to keep them: they are compiled
  // in a private folder for each run, never in a shared one.
  GtkPlatform platform;
  ASSERT_TRUE(platform.init({}));
  EXPECT_FALSE(platform.content_rules_dir());
}

constexpr const char* rules =
    R"([{"trigger":{"url-filter":".*","if-top-url":["^https://other\\.test/"]},)"
    R"("action":{"type":"block"}}])";

TEST_F(RulesLocation, CompiledOnceThenLoadedAsKeptAndLentToEachWaiter) {
  auto data = PrivateFolder::create("vurn-test-data");
  ASSERT_TRUE(data);
  fs::path kept = data->path() / "content-rules";
  int compiled_filters = 0;
  bool both = false;
  {
    TopFrameRules top_frame(kept);
    top_frame.prepare(rules);
    top_frame.when_ready(rules,
                         [&](WebKitUserContentFilter* f) { compiled_filters += f != nullptr; });
    top_frame.when_ready(rules, [&](WebKitUserContentFilter* f) {
      compiled_filters += f != nullptr;
      both = true;
    });
    test::run_until([&] { return both; });
    EXPECT_EQ(compiled_filters, 2);
    // Ready now: a later window is answered at once.
    bool at_once = false;
    top_frame.when_ready(rules, [&](WebKitUserContentFilter* f) { at_once = f != nullptr; });
    EXPECT_TRUE(at_once);
  }
  ASSERT_TRUE(fs::is_directory(kept));
  auto files = [&] {
    std::map<fs::path, fs::file_time_type> found;
    for (const auto& e : fs::directory_iterator(kept)) found[e.path()] = e.last_write_time();
    return found;
  };
  auto first = files();
  ASSERT_FALSE(first.empty());
  // A later run loads what the first one kept, compiling nothing again.
  TopFrameRules again(kept);
  bool loaded = false, done = false;
  again.when_ready(rules, [&](WebKitUserContentFilter* f) {
    loaded = f != nullptr;
    done = true;
  });
  test::run_until([&] { return done; });
  EXPECT_TRUE(loaded);
  EXPECT_EQ(files(), first);
}

TEST_F(RulesLocation, AKeptFolderThatCannotTakeThemFallsBackToAPrivateOneThatGoes) {
  auto data = PrivateFolder::create("vurn-test-data");
  ASSERT_TRUE(data);
  fs::path blocked = data->path() / "content-rules";
  std::ofstream(blocked) << "not a folder";
  auto private_copies = [] {
    std::set<fs::path> found;
    for (const auto& e : fs::directory_iterator(g_get_tmp_dir()))
      if (e.path().filename().string().starts_with("vurn-rules")) found.insert(e.path());
    return found;
  };
  auto before = private_copies();
  bool loaded = false, done = false;
  {
    TopFrameRules top_frame(blocked);
    top_frame.when_ready(rules, [&](WebKitUserContentFilter* f) {
      loaded = f != nullptr;
      done = true;
    });
    test::run_until([&] { return done; });
  }
  EXPECT_TRUE(loaded);
  EXPECT_EQ(private_copies(), before);  // the private copy is gone
}

}  // namespace
}  // namespace vurn::shell::gtk
