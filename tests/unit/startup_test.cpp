#include <gtest/gtest.h>

#include <stdexcept>

#include "app/startup.h"
#include "app/startup_failure.h"
#include "support/fake_platform.h"

namespace {

// Command keys are built from these names, so their order and spelling are
// part of the contract with pages.
TEST(Startup, RegistersTheFiveFacilitiesInOrder) {
  auto settings = vurn::app::build_compiled_settings();
  ASSERT_TRUE(settings) << settings.error();
  auto app = std::make_shared<vurn::app::Application>(std::move(*settings),
                                                      std::make_unique<vurn::test::FakePlatform>());
  ASSERT_TRUE(vurn::app::assemble(*app));
  std::vector<std::string_view> expected{"opener", "window-state", "updater", "dialog", "process"};
  EXPECT_EQ(app->facility_names(), expected);
}

// The access policy and the command table name commands by the same keys:
// every command a page may call has its handler.
TEST(Startup, EveryCommandThePolicyAllowsIsInTheTable) {
  auto settings = vurn::app::build_compiled_settings();
  ASSERT_TRUE(settings) << settings.error();
  auto policy = settings->access_policy;
  auto app = std::make_shared<vurn::app::Application>(std::move(*settings),
                                                      std::make_unique<vurn::test::FakePlatform>());
  ASSERT_TRUE(vurn::app::assemble(*app));
  ASSERT_FALSE(policy->allowed().empty());
  for (const auto& [key, entries] : policy->allowed())
    EXPECT_TRUE(app->commands().contains(key)) << key;
}

class ThrowingPlatform : public vurn::test::FakePlatform {
 public:
  vurn::Result<void> init(const vurn::shell::EngineEnvironment&) override {
    throw std::runtime_error("no display to open");
  }
};

// An exception is a failed start like any other: one line, exit 101, no abort.
TEST(StartupDeathTest, AnExceptionThatEscapesTheStartStopsWith101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(vurn::app::start(std::make_unique<ThrowingPlatform>()), testing::ExitedWithCode(101),
              "^thread 'main' failed: no display to open\n$");
  EXPECT_EXIT(vurn::app::guard_main_thread([]() -> int { throw 7; }), testing::ExitedWithCode(101),
              "^thread 'main' failed: an exception of unknown type\n$");
}

TEST(StartupDeathTest, AnExceptionAtANoexceptFrameStopsWith101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(vurn::app::guard_main_thread([] {
                std::thread([] { throw std::runtime_error("worker gave up"); }).join();
                return 0;
              }),
              testing::ExitedWithCode(101), "^the program failed: worker gave up\n$");
}

}  // namespace
