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
    EXPECT_TRUE(written.error().ends_with(" (os error " + std::to_string(c.code) + ")"));
  }
}

TEST(WriteFile, WritesUnicodeNamesAndTruncates) {
  vurn::test::TempDir dir;
  auto file = dir.path() / vurn::path_from_utf8("Zo\u00eb \u2603.bin");
  ASSERT_TRUE(vurn::write_file(file, std::string(1000, 'x')));
  ASSERT_TRUE(vurn::write_file(file, std::string("a\r\nb\0c", 6)));
  EXPECT_EQ(vurn::test::read_file(file), std::string("a\r\nb\0c", 6));
}

}  // namespace
