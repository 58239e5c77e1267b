#include <gtest/gtest.h>

#include <deque>

#include "bridge/uploads.h"

namespace {

using vurn::bridge::TextParts;
using vurn::bridge::Uploads;

constexpr const char* dashboard = "https://vurn.example";
constexpr const char* frame = "https://ads.example";

// A worker that runs what it was handed only when told.
struct LaterWorker {
  vurn::bridge::Spawn spawn() {
    return [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
  }
  void run() {
    while (!tasks.empty()) {
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
    }
  }
  std::deque<std::function<void()>> tasks;
};

class UploadsTest : public ::testing::Test {
 protected:
  // Opens an upload from `window` and `origin` with one part.
  std::string open(const char* window, const char* origin, std::string part) {
    auto id = uploads.open(window, origin);
    EXPECT_TRUE(uploads.append(window, origin, id, std::move(part)));
    return id;
  }
  // The upload's text; nullopt when there is none.
  std::optional<std::string> take(const char* window, const char* origin, const std::string& id) {
    auto parts = uploads.take(window, origin, id);
    if (!parts) return std::nullopt;
    return vurn::shell::join(*parts);
  }

  LaterWorker worker;
  Uploads uploads{worker.spawn()};
};

// Parts are kept as they came, in order, and are not copied: a part held by
// another owner (a mapped file) is still that owner's memory when taken.
TEST_F(UploadsTest, PartsAreKeptInOrderAsTheyCame) {
  const std::string file = "def";
  auto owner = std::make_shared<int>();
  auto id = uploads.open("main", dashboard);
  ASSERT_TRUE(uploads.append("main", dashboard, id, std::string("abc")));
  ASSERT_TRUE(uploads.append("main", dashboard, id, vurn::shell::SharedBytes(file, owner)));
  ASSERT_TRUE(uploads.append("main", dashboard, id, std::string("ghi")));

  auto parts = uploads.take("main", dashboard, id);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 3u);
  EXPECT_EQ((*parts)[1].view().data(), file.data());
  EXPECT_EQ(owner.use_count(), 2);
  EXPECT_EQ(vurn::shell::join(*parts), "abcdefghi");
  EXPECT_EQ(owner.use_count(), 1);                    // let go once joined
  EXPECT_FALSE(uploads.take("main", dashboard, id));  // taken once
  EXPECT_FALSE(uploads.append("main", dashboard, id, std::string("x")));
}

TEST_F(UploadsTest, IdsAreRandomTokens) {
  auto first = uploads.open("main", dashboard);
  auto second = uploads.open("main", dashboard);
  EXPECT_EQ(first.size(), 32u);
  EXPECT_NE(first, second);
  EXPECT_FALSE(take("main", dashboard, "1"));
}

// Only the window and frame origin that opened an upload reach it.
TEST_F(UploadsTest, AnotherFrameOrWindowCannotTouchAnUpload) {
  auto id = open("main", dashboard, "abc");
  for (auto [window, origin] :
       {std::pair{"main", frame}, std::pair{"main", "null"}, std::pair{"other", dashboard}}) {
    EXPECT_FALSE(uploads.append(window, origin, id, std::string("x"))) << window << " " << origin;
    EXPECT_FALSE(take(window, origin, id)) << window << " " << origin;
    uploads.forget("other");
  }
  worker.run();
  EXPECT_EQ(take("main", dashboard, id), "abc");
}

// A lone part that holds its own string becomes the text, not a copy.
TEST_F(UploadsTest, AWholeUploadInOnePartIsNotCopied) {
  std::string part(1 << 20, 'x');
  const char* data = part.data();
  auto id = open("main", dashboard, std::move(part));
  auto parts = uploads.take("main", dashboard, id);
  EXPECT_EQ(vurn::shell::join(*parts).data(), data);
}

// A forgotten window's uploads are let go on the worker, the others stay.
TEST_F(UploadsTest, ForgettingAWindowDropsOnlyItsUploads) {
  const std::string file = "a";
  auto owner = std::make_shared<int>();
  auto a = uploads.open("main", dashboard);
  uploads.append("main", dashboard, a, vurn::shell::SharedBytes(file, owner));
  auto b = open("main", frame, "b");
  auto c = open("main2", dashboard, "c");
  uploads.forget("main");
  EXPECT_FALSE(take("main", dashboard, a));
  EXPECT_FALSE(take("main", frame, b));
  EXPECT_EQ(take("main2", dashboard, c), "c");
  EXPECT_EQ(owner.use_count(), 2);
  worker.run();
  EXPECT_EQ(owner.use_count(), 1);
}

}  // namespace
