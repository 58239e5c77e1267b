#include <gtest/gtest.h>

#include "bridge/uploads.h"

namespace {

using vurn::bridge::Uploads;

constexpr const char* dashboard = "https://vurn.example";
constexpr const char* frame = "https://ads.example";

TEST(Uploads, JoinsPartsUntilTaken) {
  Uploads uploads;
  auto id = uploads.open("main", dashboard, "abc", 6);
  EXPECT_TRUE(uploads.append("main", dashboard, id, "def"));
  EXPECT_EQ(uploads.take("main", dashboard, id), "abcdef");
  EXPECT_FALSE(uploads.take("main", dashboard, id));  // taken once
  EXPECT_FALSE(uploads.append("main", dashboard, id, "x"));
}

TEST(Uploads, IdsAreRandomTokens) {
  Uploads uploads;
  auto first = uploads.open("main", dashboard, "a", 1);
  auto second = uploads.open("main", dashboard, "b", 1);
  EXPECT_EQ(first.size(), 32u);
  EXPECT_NE(first, second);
  EXPECT_FALSE(uploads.take("main", dashboard, "1"));
}

// Only the window and frame origin that opened an upload reach it.
TEST(Uploads, AnotherFrameOrWindowCannotTouchAnUpload) {
  Uploads uploads;
  auto id = uploads.open("main", dashboard, "abc", 3);
  for (auto [window, origin] :
       {std::pair{"main", frame}, std::pair{"main", "null"}, std::pair{"other", dashboard}}) {
    EXPECT_FALSE(uploads.append(window, origin, id, "x")) << window << " " << origin;
    EXPECT_FALSE(uploads.take(window, origin, id)) << window << " " << origin;
    uploads.forget("other");
  }
  EXPECT_EQ(uploads.take("main", dashboard, id), "abc");
}

TEST(Uploads, AnImpossibleSizeHintIsIgnored) {
  Uploads uploads;
  auto id = uploads.open("main", dashboard, "a", static_cast<std::size_t>(-1));
  EXPECT_EQ(uploads.take("main", dashboard, id), "a");
}

TEST(Uploads, ForgettingAWindowDropsOnlyItsUploads) {
  Uploads uploads;
  auto a = uploads.open("main", dashboard, "a", 1);
  auto b = uploads.open("main", frame, "b", 1);
  auto c = uploads.open("main2", dashboard, "c", 1);
  uploads.forget("main");
  EXPECT_FALSE(uploads.take("main", dashboard, a));
  EXPECT_FALSE(uploads.take("main", frame, b));
  EXPECT_EQ(uploads.take("main2", dashboard, c), "c");
}

}  // namespace
