#include <gtest/gtest.h>

#include "commands/app_commands.h"
#include "commands/dispatcher.h"
#include "commands/process_facility.h"
#include "support/command_fixture.h"

namespace {

using nlohmann::json;

class PageCommands : public vurn::test::CommandFixture {};

TEST_F(PageCommands, VersionIsTheProgramsVersion) {
  auto c = call("version");
  ASSERT_TRUE(vurn::commands::handle_app_command(c));
  auto answer = answer_of();
  EXPECT_TRUE(answer.success);
  EXPECT_EQ(answer.value, "0.2.6");
}

TEST_F(PageCommands, PrintPageRunsThePagesPrintAndAnswersNullAtOnce) {
  const json arguments[] = {json::object(), json{{"copies", 2}}, json()};
  for (std::size_t i = 0; i < std::size(arguments); ++i) {
    auto c = call("print_page", arguments[i]);
    ASSERT_TRUE(vurn::commands::dispatch_command(c));
    ASSERT_TRUE(has_answer(i));  // no waiting: answered within the call
    EXPECT_EQ(answer_of(i).value, nullptr);
  }
  EXPECT_EQ(window->scripts, std::vector<std::string>(3, "window.print()"));
}

TEST_F(PageCommands, PrintPageNeedsTheOnlyWebViewOfItsWindow) {
  window->webviews = 2;
  auto c = call("print_page");
  ASSERT_TRUE(vurn::commands::dispatch_command(c));
  auto answer = answer_of();
  EXPECT_FALSE(answer.success);
  EXPECT_EQ(answer.value,
            "window `main` holds more than one web view: the calling window is ambiguous");
  EXPECT_TRUE(window->scripts.empty());
}

TEST_F(PageCommands, TheDispatcherKnowsOnlyItsTwoNamesExactly) {
  for (const char* name : {"Print_page", "save_file ", "savefile", "version", ""}) {
    auto c = call(name);
    EXPECT_FALSE(vurn::commands::dispatch_command(c)) << name;
  }
}

// Records when the orderly shut-down reached the facilities.
struct ShutDownProbe : vurn::app::Facility {
  std::string_view name() const override { return "probe"; }
  void on_exit() override { ++exits; }
  int exits = 0;
};

class ProcessCommands : public vurn::test::CommandFixture {
 protected:
  // Runs the application; once the loop has started, the process facility
  // takes `command`.
  int run_with(std::string command, json arguments) {
    vurn::app::Builder builder;
    auto process = std::make_unique<vurn::commands::ProcessFacility>();
    auto probe_facility = std::make_unique<ShutDownProbe>();
    auto* facility = process.get();
    probe = probe_facility.get();
    builder.facility(std::move(process)).facility(std::move(probe_facility));
    builder.setup([&, facility](const vurn::app::AppHandle&) -> vurn::Result<void> {
      auto c = call(command, arguments);
      EXPECT_TRUE(facility->handle(c));
      return {};
    });
    start(std::move(builder));
    platform->fake_system.arguments = {"--flag", "x y"};
    auto code = app->run();
    EXPECT_TRUE(code);
    return code.value_or(-1);
  }

  ShutDownProbe* probe = nullptr;
};

TEST_F(ProcessCommands, ExitEndsTheLoopWithTheCodeAfterTheUsualShutDown) {
  EXPECT_EQ(run_with("exit", {{"code", 3}}), 3);
  EXPECT_EQ(answer_of().value, nullptr);
  EXPECT_EQ(probe->exits, 1);
  EXPECT_TRUE(platform->fake_system.spawned.empty());
}

TEST_F(ProcessCommands, ExitCodeMustBeA32BitInteger) {
  auto c = call("exit", {{"code", 2147483648LL}});
  vurn::commands::ProcessFacility facility;
  ASSERT_TRUE(facility.handle(c));
  EXPECT_EQ(answer_of().value,
            "invalid args `code` for command `exit`: invalid value: integer `2147483648`, "
            "expected i32");
}

TEST_F(ProcessCommands, RestartStartsTheSameArgumentsAgainAndExitsWithZero) {
  EXPECT_EQ(run_with("restart", json::object()), 0);
  EXPECT_EQ(answer_of().value, nullptr);
  EXPECT_EQ(probe->exits, 1);
  ASSERT_EQ(platform->fake_system.spawned.size(), 1u);
  EXPECT_EQ(platform->fake_system.spawned[0], (std::vector<std::string>{"--flag", "x y"}));
}

}  // namespace
