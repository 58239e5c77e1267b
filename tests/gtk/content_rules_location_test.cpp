// Where the compiled top-frame rules are kept: the engine loads them without
// a check of its own, so only from a folder no other user can write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "shell/gtk/gtk_platform.h"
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

class RulesLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  }
};

TEST_F(RulesLocation, KeptInTheDataFolderOnly) {
  auto data = PrivateFolder::create("vurn-test-data");
  ASSERT_TRUE(data);
  {
    GtkPlatform platform;
    ASSERT_TRUE(platform.init({.user_data_folder = data->path()}));
    ASSERT_TRUE(platform.content_rules_dir());
    EXPECT_EQ(*platform.content_rules_dir(), data->path() / "webview" / "content-rules");
  }
  // Without a data folder there is no place to keep them: each window
  // compiles its own in a private folder, never in a shared one.
  GtkPlatform platform;
  ASSERT_TRUE(platform.init({}));
  EXPECT_FALSE(platform.content_rules_dir());
}

}  // namespace
}  // namespace vurn::shell::gtk
