#include <gtest/gtest.h>

#include <thread>

#include "runtime/oneshot.h"

namespace {

using vurn::runtime::oneshot;

TEST(OneShot, WaitGetsTheValueSentFromAnotherThread) {
  auto [sender, receiver] = oneshot<int>();
  std::thread other([sender = std::move(sender)] { sender.send(42); });
  EXPECT_EQ(std::move(receiver).wait(), 42);
  other.join();
}

TEST(OneShot, FirstSendWinsAcrossCopies) {
  auto [sender, receiver] = oneshot<std::string>();
  auto copy = sender;
  copy.send("first");
  sender.send("second");
  EXPECT_EQ(std::move(receiver).wait(), "first");
}

TEST(OneShot, ClosesWhenEverySenderIsGoneUnsent) {
  auto [sender, receiver] = oneshot<int>();
  {
    auto dropped = std::move(sender);
    auto copy = dropped;
  }
  EXPECT_EQ(std::move(receiver).wait(), std::nullopt);
}

TEST(OneShot, WaitForGivesUpAtItsLimitOrGetsTheValue) {
  auto [idle, unanswered] = oneshot<int>();
  EXPECT_EQ(std::move(unanswered).wait_for(std::chrono::milliseconds(20)), std::nullopt);
  auto [sender, receiver] = oneshot<int>();
  sender.send(7);
  EXPECT_EQ(std::move(receiver).wait_for(std::chrono::milliseconds(0)), 7);
}

TEST(OneShot, CallbackRunsOnceWhetherSetBeforeOrAfter) {
  std::vector<std::optional<int>> seen;
  {
    auto [sender, receiver] = oneshot<int>();
    std::move(receiver).then([&](std::optional<int> v) { seen.push_back(v); });
    sender.send(1);
    sender.send(2);
  }
  {
    auto [sender, receiver] = oneshot<int>();
    sender.send(3);
    std::move(receiver).then([&](std::optional<int> v) { seen.push_back(v); });
  }
  {
    auto [sender, receiver] = oneshot<int>();
    std::move(receiver).then([&](std::optional<int> v) { seen.push_back(v); });
  }  // the sender goes unsent
  EXPECT_EQ(seen, (std::vector<std::optional<int>>{1, 3, std::nullopt}));
}

}  // namespace
