/*
 * Pins down how version texts are parsed, printed and ordered. The ordering test compares every
 * pair from one ascending list by position. The parsing tests print accepted texts back and expect
 * a failed result for refused ones.
 */
#include <gtest/gtest.h>

#include "update/semver.h"

namespace {

using vurn::update::compare_versions;
using vurn::update::parse_version;
using vurn::update::Version;

// A text that does not parse marks the test as failed but yields a default Version, so the loops
// carry on. The message is evaluated only on failure, which is what makes calling error() there
// valid.
Version v(const char* text) {
  auto parsed = parse_version(text);
  EXPECT_TRUE(parsed) << text << ": " << parsed.error();
  return parsed.value_or(Version{});
}

// Ascending; every earlier entry orders before every later one.
const char* const ascending[] = {
    "0.2.5",
    "0.2.6-rc.1",
    "0.2.6",
    "0.2.7",
    "1.0.0-alpha",
    "1.0.0-alpha+b",
    "1.0.0-alpha.1",
    "1.0.0-alpha.beta",
    "1.0.0-beta",
    "1.0.0-beta.2",
    "1.0.0-beta.11",
    "1.0.0-rc.1",
    "1.0.0-rc.1+build",
    "1.0.0",
    "1.0.0+0",
    "1.0.0+00",
    "1.0.0+1",
    "1.0.0+01",
    "1.0.0+2",
    "1.0.0+10",
    "1.0.0+10.a",
    "1.0.0+a",
    "1.0.0+b",
    "1.0.1",
    "1.1.0",
    "2.0.0",
    "10.0.0",
    "18446744073709551615.0.0",
};

// A new entry must go exactly at its place in the list, because the expected order is just i <=>
// j. Numeric build parts go by value, then the shorter spelling comes first: +1, +01, +2, +10.
// Equality counts build metadata too, so 1.0.0 and 1.0.0+0 must differ.
TEST(VersionOrdering, FollowsPrecedenceThenBuildMetadata) {
  const std::size_t n = std::size(ascending);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      auto order = compare_versions(v(ascending[i]), v(ascending[j]));
      auto expected = i <=> j;
      EXPECT_EQ(order, expected) << ascending[i] << " vs " << ascending[j];
      EXPECT_EQ(v(ascending[i]) == v(ascending[j]), i == j)
          << ascending[i] << " vs " << ascending[j];
    }
  }
}

TEST(VersionParsing, AcceptsSemanticVersionsAndPrintsThemBack) {
  for (const char* text :
       {"0.0.0", "0.2.6", "1.0.0-0.3.7", "1.0.0-x.7.z.92", "1.0.0-x-y--z", "1.0.0+20130313144700",
        "1.0.0-beta+exp.sha.5114f85", "1.0.0+001", "1.0.0-rc-1+build-1"})
    EXPECT_EQ(v(text).to_string(), text);
  auto parsed = v("1.2.3-rc.1+b.7");
  EXPECT_EQ(parsed.major, 1u);
  EXPECT_EQ(parsed.minor, 2u);
  EXPECT_EQ(parsed.patch, 3u);
  EXPECT_EQ(parsed.pre_release, (std::vector<std::string>{"rc", "1"}));
  EXPECT_EQ(parsed.build, (std::vector<std::string>{"b", "7"}));
}

// 18446744073709551616 is one above the largest unsigned 64-bit value, which the ordering list
// still accepts as a major number. Leading zeros are refused in 1.2.3-01, while the accepting test
// keeps 1.0.0+001 as build metadata.
TEST(VersionParsing, RefusesWhatIsNotASemanticVersion) {
  for (const char* text : {"",          "1",          "1.2",
                           "1.2.3.4",   "v1.2.3",     " 1.2.3",
                           "1.2.3 ",    "01.2.3",     "1.02.3",
                           "1.2.03",    "1.2.3-",     "1.2.3+",
                           "1.2.3-01",  "1.2.3-a..b", "1.2.3+a..b",
                           "1.2.3-a_b", "1.2.3+a/b",  "-1.2.3",
                           "+1.2.3",    "1.2.x",      "18446744073709551616.0.0",
                           "1..3"})
    EXPECT_FALSE(parse_version(text)) << text;
}

}  // namespace
