#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <future>
#include <thread>

#include "bridge/uploads.h"
#include "runtime/task_runtime.h"

namespace {

using vurn::bridge::Upload;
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
  // Opens an upload from `window` and `origin` with one part, joined at once.
  std::string open(const char* window, const char* origin, std::string part,
                   std::size_t expected_size) {
    auto id = uploads.open(window, origin, expected_size);
    EXPECT_TRUE(uploads.append(window, origin, id, std::move(part), [] {}));
    worker.run();
    return id;
  }
  // The upload's bytes once it is complete; nullopt when there is none.
  std::optional<std::string> take(const char* window, const char* origin, const std::string& id) {
    auto upload = uploads.take(window, origin, id);
    if (!upload) return std::nullopt;
    EXPECT_TRUE(upload->complete());
    return upload->take_bytes();
  }

  LaterWorker worker;
  Uploads uploads{worker.spawn()};
};

// Parts join on the worker, in the order they came, and each is answered
// only once it has joined; a call taking the upload before then waits.
TEST_F(UploadsTest, PartsJoinInOrderOnTheWorker) {
  auto id = uploads.open("main", dashboard, 9);
  std::vector<std::string> joined;
  for (std::string part : {"abc", "def", "ghi"})
    ASSERT_TRUE(
        uploads.append("main", dashboard, id, part, [&joined, part] { joined.push_back(part); }));
  EXPECT_TRUE(joined.empty());

  auto upload = uploads.take("main", dashboard, id);
  ASSERT_TRUE(upload);
  EXPECT_FALSE(upload->complete());
  bool ready = false;
  upload->when_complete([&] { ready = true; });
  EXPECT_FALSE(ready);

  worker.run();
  EXPECT_EQ(joined, (std::vector<std::string>{"abc", "def", "ghi"}));
  EXPECT_TRUE(ready);
  EXPECT_EQ(upload->take_bytes(), "abcdefghi");
  EXPECT_FALSE(uploads.take("main", dashboard, id));  // taken once
  EXPECT_FALSE(uploads.append("main", dashboard, id, std::string("x"), [] {}));
}

TEST_F(UploadsTest, IdsAreRandomTokens) {
  auto first = uploads.open("main", dashboard, 1);
  auto second = uploads.open("main", dashboard, 1);
  EXPECT_EQ(first.size(), 32u);
  EXPECT_NE(first, second);
  EXPECT_FALSE(take("main", dashboard, "1"));
}

// Only the window and frame origin that opened an upload reach it.
TEST_F(UploadsTest, AnotherFrameOrWindowCannotTouchAnUpload) {
  auto id = open("main", dashboard, "abc", 3);
  for (auto [window, origin] :
       {std::pair{"main", frame}, std::pair{"main", "null"}, std::pair{"other", dashboard}}) {
    EXPECT_FALSE(uploads.append(window, origin, id, std::string("x"), [] {}))
        << window << " " << origin;
    EXPECT_FALSE(take(window, origin, id)) << window << " " << origin;
    uploads.forget("other");
  }
  worker.run();
  EXPECT_EQ(take("main", dashboard, id), "abc");
}

TEST_F(UploadsTest, AnImpossibleSizeHintIsIgnored) {
  auto id = open("main", dashboard, "a", static_cast<std::size_t>(-1));
  EXPECT_EQ(take("main", dashboard, id), "a");
}

// A part held by another owner (a mapped file) is let go once it has joined.
TEST_F(UploadsTest, APartIsLetGoOnceJoined) {
  const std::string file = "abc";
  auto owner = std::make_shared<int>();
  auto id = uploads.open("main", dashboard, 6);
  uploads.append("main", dashboard, id, std::string("012"), [] {});
  uploads.append("main", dashboard, id, vurn::shell::SharedBytes(file, owner), [] {});
  EXPECT_EQ(owner.use_count(), 2);
  worker.run();
  EXPECT_EQ(owner.use_count(), 1);
  EXPECT_EQ(take("main", dashboard, id), "012abc");
}

// A part that already holds the whole upload becomes the upload, not a copy.
TEST_F(UploadsTest, AWholeUploadInOnePartIsNotCopied) {
  std::string part(1 << 20, 'x');
  const char* data = part.data();
  auto id = open("main", dashboard, std::move(part), 1 << 20);
  auto upload = uploads.take("main", dashboard, id);
  EXPECT_EQ(upload->take_bytes().data(), data);
}

// Room for the whole upload is made once, so parts never move what came
// before them.
TEST_F(UploadsTest, AnUploadIsSizedOnceFromThePagesWord) {
  constexpr std::size_t part_size = 1 << 20;
  auto id = uploads.open("main", dashboard, 3 * part_size);
  for (char c : {'a', 'b', 'c'})
    uploads.append("main", dashboard, id, std::string(part_size, c), [] {});
  worker.run();
  auto bytes = *take("main", dashboard, id);
  EXPECT_EQ(bytes.capacity(), 3 * part_size);
  EXPECT_EQ(bytes, std::string(part_size, 'a') + std::string(part_size, 'b') +
                       std::string(part_size, 'c'));
}

TEST_F(UploadsTest, ForgettingAWindowDropsOnlyItsUploads) {
  auto a = open("main", dashboard, "a", 1);
  auto b = open("main", frame, "b", 1);
  auto c = open("main2", dashboard, "c", 1);
  uploads.forget("main");
  EXPECT_FALSE(take("main", dashboard, a));
  EXPECT_FALSE(take("main", frame, b));
  EXPECT_EQ(take("main2", dashboard, c), "c");
  worker.run();
}

TEST_F(UploadsTest, AllCompleteWaitsForTheLastUpload) {
  auto a = uploads.open("main", dashboard, 1);
  auto b = uploads.open("main", dashboard, 1);
  uploads.append("main", dashboard, a, std::string("a"), [] {});
  uploads.append("main", dashboard, b, std::string("b"), [] {});
  std::vector<std::shared_ptr<Upload>> taken{uploads.take("main", dashboard, a),
                                             uploads.take("main", dashboard, b)};
  int ran = 0;
  vurn::bridge::when_all_complete(taken, [&] { ++ran; });
  EXPECT_EQ(ran, 0);
  worker.run();
  EXPECT_EQ(ran, 1);

  vurn::bridge::when_all_complete({}, [&] { ++ran; });  // nothing to wait for
  EXPECT_EQ(ran, 2);
}

// On real workers, many small parts still join whole and in order, and the
// call waiting for them runs once.
TEST(Uploads, PartsJoinInOrderOnRealWorkers) {
  vurn::runtime::TaskRuntime workers(4);
  Uploads uploads([&workers](std::function<void()> task) { workers.spawn(std::move(task)); });
  auto id = uploads.open("main", dashboard, 0);
  std::string expected;
  std::atomic<int> answered = 0;
  for (int i = 0; i < 2000; ++i) {
    std::string part = std::to_string(i) + ",";
    expected += part;
    uploads.append("main", dashboard, id, part, [&answered] { ++answered; });
  }
  auto upload = uploads.take("main", dashboard, id);
  std::promise<std::string> bytes;
  upload->when_complete([&] { bytes.set_value(upload->take_bytes()); });
  auto result = bytes.get_future();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(result.get(), expected);
  // The last answer may follow the completion by a moment.
  for (int wait = 0; answered < 2000 && wait < 1000; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(answered, 2000);
}

}  // namespace
