/*
 * Checks the JSON object that describes a found update to the page, comparing dumped text where
 * member order matters, and the error for a date that cannot be written.
 */
#include <gtest/gtest.h>

#include "update/update_metadata.h"

namespace {

using vurn::update::DateTime;
using vurn::update::update_metadata;
using vurn::update::UpdateRecord;

UpdateRecord record() {
  UpdateRecord r;
  r.current_version = "0.2.6";
  r.version = "0.2.7";
  r.raw_json = nlohmann::ordered_json::parse(R"({"version":"v0.2.7","zeta":1,"alpha":[true]})");
  return r;
}

TEST(UpdateMetadata, MembersInTheirOrderWithNullsForWhatTheManifestLacks) {
  auto metadata = update_metadata(7, record());
  ASSERT_TRUE(metadata) << metadata.error();
  EXPECT_EQ(metadata->dump(),
            R"({"rid":7,"currentVersion":"0.2.6","version":"0.2.7","date":null,"body":null,)"
            R"("rawJson":{"version":"v0.2.7","zeta":1,"alpha":[true]}})");
}

TEST(UpdateMetadata, DateKeepsItsOffsetAndNotesBecomeTheBody) {
  auto r = record();
  // 500000000 nanoseconds shorten to `.5`, and an offset of -90 minutes becomes `-01:30`.
  r.date = DateTime{2024, 5, 1, 12, 0, 0, 500000000, -90};
  r.body = "Fixes";
  auto metadata = update_metadata(1, r);
  ASSERT_TRUE(metadata) << metadata.error();
  EXPECT_EQ((*metadata)["date"], "2024-05-01T12:00:00.5-01:30");
  EXPECT_EQ((*metadata)["body"], "Fixes");

  // The date format has room for four year digits only.
  r.date->year = 10000;
  EXPECT_EQ(update_metadata(1, r).error(), "Failed to format date");
}

}  // namespace
