#include <gtest/gtest.h>

#include "commands/process_facility.h"
#include "commands/program_commands.h"
#include "support/command_fixture.h"

namespace {

using nlohmann::json;

class PageCommands : public vurn::test::CommandFixture {
 protected:
  void SetUp() override {
    start([this](vurn::app::Application& app) {
      vurn::commands::add_program_commands(app.commands(), presenter(app));
      vurn::commands::add_app_commands(app.commands(), app.settings().identity.version_text);
    });
  }
};

TEST_F(PageCommands, VersionIsTheProgramsVersion) {
  route(call("plugin:app|version"));
  auto answer = answer_of();
  EXPECT_TRUE(answer.success);
  EXPECT_EQ(answer.value, "0.2.6");
}

TEST_F(PageCommands, PrintPageRunsThePagesPrintAndAnswersNullAtOnce) {
  const json arguments[] = {json::object(), json{{"copies", 2}}, json()};
  for (std::size_t i = 0; i < std::size(arguments); ++i) {
    route(call("print_page", arguments[i]));
    ASSERT_TRUE(has_answer(i));  // no waiting: answered within the call
    EXPECT_EQ(answer_of(i).value, nullptr);
  }
  EXPECT_EQ(window->scripts, std::vector<std::string>(3, "window.print()"));
}

TEST_F(PageCommands, PrintPageNeedsTheOnlyWebViewOfItsWindow) {
  window->webviews = 2;
  route(call("print_page"));
  auto answer = answer_of();
  EXPECT_FALSE(answer.success);
  EXPECT_EQ(answer.value,
            "window `main` holds more than one web view: the calling window is ambiguous");
  EXPECT_TRUE(window->scripts.empty());
}

TEST_F(PageCommands, TheTableKnowsEachKeyExactly) {
  const std::pair<const char*, const char*> cases[] = {
      {"Print_page", "Command Print_page not found"},
      {"save_file ", "Command save_file  not found"},
      {"version", "Command version not found"},
      {"", "Command  not found"},
      {"plugin:app|Version", "Command Version not found"},
      {"plugin:ap|version", "plugin ap not found"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    route(call(cases[i].first));
    EXPECT_EQ(answer_of(i).value, cases[i].second) << cases[i].first;
  }
  // Pieces after a second bar name the same command.
  route(call("plugin:app|version|extra"));
  EXPECT_EQ(answer_of(std::size(cases)).value, "0.2.6");
}

// Records when the orderly shut-down reached the facilities.
struct ShutDownProbe : vurn::bridge::Facility {
  std::string_view name() const override { return "probe"; }
  void on_exit() override { ++exits; }
  int exits = 0;
};

class ProcessCommands : public vurn::test::CommandFixture {
 protected:
  // Runs the application; once the loop has started, the process facility
  // takes `command`.
  int run_with(std::string command, json arguments) {
    start([&](vurn::app::Application& app) {
      app.add_facility(std::make_unique<vurn::commands::ProcessFacility>(app));
      auto probe_facility = std::make_unique<ShutDownProbe>();
      probe = probe_facility.get();
      app.add_facility(std::move(probe_facility));
      app.set_setup([&](vurn::app::Application&) -> vurn::Result<void> {
        route(call("plugin:process|" + command, arguments));
        return {};
      });
    });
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
  start([](vurn::app::Application& app) {
    app.add_facility(std::make_unique<vurn::commands::ProcessFacility>(app));
  });
  route(call("plugin:process|exit", {{"code", 2147483648LL}}));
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
