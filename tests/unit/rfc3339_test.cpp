#include <gtest/gtest.h>

#include "update/rfc3339.h"

namespace {

using vurn::update::DateTime;
using vurn::update::format_rfc3339;
using vurn::update::parse_rfc3339;

TEST(Rfc3339, ParsesDateTimeFractionAndOffset) {
  auto t = parse_rfc3339("2024-05-01T12:34:56.789+05:30");
  ASSERT_TRUE(t) << t.error();
  EXPECT_EQ(*t, (DateTime{2024, 5, 1, 12, 34, 56, 789000000, 330}));
  EXPECT_EQ(parse_rfc3339("2024-05-01t12:00:00z")->offset_minutes, 0);
  EXPECT_EQ(parse_rfc3339("2024-05-01T12:00:00-08:00")->offset_minutes, -480);
  EXPECT_EQ(parse_rfc3339("2024-05-01T12:00:00.1234567891234Z")->nanosecond, 123456789u);
}

// Re-formatting keeps the offset, writes a zero offset as Z and a fraction
// only when it is not zero.
TEST(Rfc3339, ReformatsAsWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"2024-05-01T12:00:00Z", "2024-05-01T12:00:00Z"},
      {"2024-05-01T12:00:00+00:00", "2024-05-01T12:00:00Z"},
      {"2024-05-01T12:00:00-00:00", "2024-05-01T12:00:00Z"},
      {"2024-05-01T12:00:00.000Z", "2024-05-01T12:00:00Z"},
      {"2024-05-01T12:00:00.500Z", "2024-05-01T12:00:00.5Z"},
      {"2024-05-01T12:00:00.000000001+01:00", "2024-05-01T12:00:00.000000001+01:00"},
      {"2024-05-01t12:00:00z", "2024-05-01T12:00:00Z"},
      {"1999-12-31T23:59:59-23:59", "1999-12-31T23:59:59-23:59"},
      {"2024-02-29T00:00:00+14:00", "2024-02-29T00:00:00+14:00"},
      {"2016-12-31T23:59:60Z", "2016-12-31T23:59:60Z"},
      {"2016-12-31T15:59:60-08:00", "2016-12-31T15:59:60-08:00"},
  };
  for (auto [text, expected] : cases) {
    auto t = parse_rfc3339(text);
    ASSERT_TRUE(t) << text << ": " << t.error();
    EXPECT_EQ(format_rfc3339(*t), expected) << text;
  }
}

TEST(Rfc3339, FormattingFailsOnlyOutsideWhatTheFormCanHold) {
  const DateTime cases[] = {
      {10000, 1, 1, 0, 0, 0, 0, 0},       {-1, 12, 31, 0, 0, 0, 0, 0},
      {2024, 5, 1, 12, 0, 0, 0, 24 * 60}, {2024, 5, 1, 12, 0, 0, 1'000'000'000, 0},
      {2024, 13, 1, 12, 0, 0, 0, 0},
  };
  for (const auto& t : cases) EXPECT_EQ(format_rfc3339(t).error(), "Failed to format date");
  EXPECT_EQ(format_rfc3339(DateTime{0, 1, 1, 0, 0, 0, 0, -(24 * 60 - 1)}),
            "0000-01-01T00:00:00-23:59");
  EXPECT_EQ(format_rfc3339(DateTime{9999, 12, 31, 23, 59, 59, 0, 0}), "9999-12-31T23:59:59Z");
}

TEST(Rfc3339, RefusesWhatIsNotAnInternetDateTime) {
  const std::pair<const char*, const char*> cases[] = {
      {"2024-13-01T12:00:00Z", "month out of range"},
      {"2024-00-01T12:00:00Z", "month out of range"},
      {"2023-02-29T12:00:00Z", "day out of range"},
      {"2024-04-31T12:00:00Z", "day out of range"},
      {"2024-05-01T24:00:00Z", "hour out of range"},
      {"2024-05-01T12:60:00Z", "minute out of range"},
      {"2024-05-01T12:00:60Z", "second out of range"},
      {"2024-05-01T12:00:00+24:00", "offset hour out of range"},
      {"2024-05-01T12:00:00+01:60", "offset minute out of range"},
      {"2024-05-01", "expected 'T' after the date at offset 10"},
      {"2024-05-01 12:00:00Z", "expected 'T' after the date at offset 10"},
      {"2024-05-01T12:00:00", "expected Z or a sign of the offset at offset 19"},
      {"2024-05-01T12:00:00.Z", "expected a digit of the fractional seconds at offset 20"},
      {"2024-05-01T12:00:00+0100", "expected ':' in the offset at offset 22"},
      {"24-05-01T12:00:00Z", "expected a digit of the year at offset 2"},
      {"2024-5-01T12:00:00Z", "expected a digit of the month at offset 6"},
      {"2024-05-01T12:00:00Z ", "unexpected text at offset 20"},
      {"", "expected a digit of the year at offset 0"},
  };
  for (auto [text, error] : cases) {
    auto t = parse_rfc3339(text);
    ASSERT_FALSE(t) << text;
    EXPECT_EQ(t.error(), error) << text;
  }
}

}  // namespace
