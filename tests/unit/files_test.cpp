// File writes report the system's own error code and description, the way
// the page and the diagnostics show them.
#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/paths.h"
#include "support/temp_dir.h"

namespace {

#ifdef _WIN32
constexpr int path_not_found = 3;  // ERROR_PATH_NOT_FOUND
constexpr int access_denied = 5;   // ERROR_ACCESS_DENIED
#else
constexpr int path_not_found = ENOENT;
// Opening a directory for writing gives EISDIR on POSIX systems, where Windows reports access
// denied, so one test case serves both.
constexpr int access_denied = EISDIR;
#endif

TEST(WriteFile, FailuresCarryTheSystemsCodeAndText) {
  vurn::test::TempDir dir;
  struct Case {
    std::filesystem::path target;
    int code;
  } cases[] = {
      {dir / "missing" / "file.txt", path_not_found},
      {dir.path(), access_denied},
  };
  for (const auto& c : cases) {
    auto written = vurn::write_file(c.target, "bytes");
    ASSERT_FALSE(written) << c.target;
    EXPECT_EQ(written.error(), vurn::os_error_text(c.code)) << c.target;
    // Checks the suffix separately from os_error_text, so the code must appear in the message even
    // if that function changes its format.
    EXPECT_TRUE(written.error().ends_with(" (os error " + std::to_string(c.code) + ")"));
  }
}

TEST(WriteFile, WritesUnicodeNamesAndTruncates) {
  vurn::test::TempDir dir;
  auto file = dir.path() / vurn::path_from_utf8("Zo\u00eb \u2603.bin");
  // The 1000 bytes go in first so that the 6-byte write after it would leave an old tail if the
  // file were not truncated.
  ASSERT_TRUE(vurn::write_file(file, std::string(1000, 'x')));
  // The explicit length keeps the NUL and the "c" after it. The CR LF pair must reach the file
  // untranslated on each platform.
  ASSERT_TRUE(vurn::write_file(file, std::string("a\r\nb\0c", 6)));
  EXPECT_EQ(vurn::test::read_file(file), std::string("a\r\nb\0c", 6));
  // Empty content still has to create the file.
  ASSERT_TRUE(vurn::write_file(dir / "fresh", ""));
  EXPECT_TRUE(std::filesystem::exists(dir / "fresh"));
  EXPECT_EQ(std::filesystem::file_size(dir / "fresh"), 0u);
}

#ifndef _WIN32
// Written in place, through the same file: a second link sees the new bytes.
TEST(WriteFile, TruncatesAnExistingFileInPlace) {
  vurn::test::TempDir dir;
  auto file = dir / "report.pdf";
  vurn::test::write_file(file, "a longer old content");
  std::filesystem::create_hard_link(file, dir / "link");
  // Nine bytes replace twenty. Writing a new file and renaming it over the old one would leave the
  // link with the old content.
  ASSERT_TRUE(vurn::write_file(file, std::string("new\0bytes", 9)));
  EXPECT_EQ(vurn::test::read_file(dir / "link"), std::string("new\0bytes", 9));
}

TEST(WriteFile, FailuresAreTheSystemTextWithItsCode) {
  vurn::test::TempDir dir;
  vurn::test::write_file(dir / "plain", "x");
  auto under_a_file = vurn::write_file(dir / "plain" / "x", "a");
  ASSERT_FALSE(under_a_file);
  EXPECT_EQ(under_a_file.error(), "Not a directory (os error 20)");
  auto missing = vurn::write_file(dir / "missing" / "x", "a");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  // The failed write must not have created the parent directory.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(WriteFile, AFullDeviceStopsTheWrite) {
  // This Linux device opens normally and reports a full disk on writing, so the error comes from
  // the write and not from the open.
  auto full = vurn::write_file("/dev/full", "a");
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), "No space left on device (os error 28)");
}
#endif

}  // namespace
