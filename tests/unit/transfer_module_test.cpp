// The Linux program's transfer module, loaded as the program loads it.
#ifdef VURN_TRANSFER_MODULE_PATH
#include <gtest/gtest.h>

#include <filesystem>

#include "update/transfer/transfer_module.h"

namespace vurn::update::transfer {
namespace {

TEST(TransferModule, TheBuiltModuleLoadsAndItsErrorsCrossBackAsValues) {
  auto loaded = load_module(VURN_TRANSFER_MODULE_PATH);
  ASSERT_TRUE(loaded) << loaded.error();
  // Types built on both sides of the boundary: a Result with its text.
  auto extracted = (*loaded)->extract_zip("not an archive", std::filesystem::temp_directory_path());
  ASSERT_FALSE(extracted);
  EXPECT_NE(extracted.error().find("archive"), std::string::npos) << extracted.error();
  auto got = (*loaded)->http_get("https://127.0.0.1:1/", {}, {}, {});
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().find("error sending request for url (https://127.0.0.1:1/)"),
            std::string::npos)
      << got.error();
}

TEST(TransferModule, AnythingElseIsRefusedWithItsPath) {
  struct Case {
    std::filesystem::path path;
    const char* reason;
  };
  const Case cases[] = {
      {std::filesystem::path(VURN_TRANSFER_MODULE_PATH).parent_path() / "missing.so", "missing.so"},
      // A library of the program's own without the entry.
      {VURN_FOREIGN_MODULE_PATH, "it is no transfer module"},
  };
  for (const auto& c : cases) {
    auto loaded = load_module(c.path);
    ASSERT_FALSE(loaded) << c.path;
    EXPECT_NE(loaded.error().find("transfer module (" + c.path.string() + ") cannot be used"),
              std::string::npos)
        << loaded.error();
    EXPECT_NE(loaded.error().find(c.reason), std::string::npos) << loaded.error();
  }
}

}  // namespace
}  // namespace vurn::update::transfer
#endif
