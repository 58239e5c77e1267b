#include <gtest/gtest.h>

#include "commands/opener_facility.h"
#include "support/command_fixture.h"

namespace {

using vurn::commands::OpenerFacility;

TEST(OpenerFacility, InjectsTheLinkClickHandlerOnlyWhenInterceptingLinks) {
  vurn::test::FakeSystem system;
  auto policy = vurn::app::build_compiled_settings()->access_policy;
  auto scripts = OpenerFacility(true, policy, system).page_scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("window.addEventListener('click'"), std::string::npos);
  EXPECT_NE(scripts[0].find("'plugin:opener|open_url'"), std::string::npos);
  EXPECT_TRUE(OpenerFacility(false, policy, system).page_scripts().empty());
}

class OpenUrl : public vurn::test::CommandFixture {
 protected:
  void SetUp() override {
    start([](vurn::app::Application& app) {
      app.add_facility(
          std::make_unique<OpenerFacility>(true, app.settings().access_policy, app.system()));
    });
  }

  vurn::test::Answer open(nlohmann::json arguments, std::string key = "plugin:opener|open_url") {
    route(call(std::move(key), std::move(arguments)));
    return answer_of(sinks.size() - 1);
  }

  std::vector<std::string>& opened() { return platform->fake_system.opened; }
};

TEST_F(OpenUrl, WebMailAndPhoneAddressesOpenWithTheDefaultHandler) {
  for (const char* url :
       {"https://example.com/a?b#c", "http://x.test", "mailto:a@b.test", "tel:+4912345"}) {
    auto answer = open({{"url", url}});
    EXPECT_TRUE(answer.success) << url << ": " << answer.value;
    EXPECT_EQ(answer.value, nullptr);
  }
  EXPECT_EQ(opened(), (std::vector<std::string>{"https://example.com/a?b#c", "http://x.test",
                                                "mailto:a@b.test", "tel:+4912345"}));
}

TEST_F(OpenUrl, EverythingElseIsRefusedAndNothingOpens) {
  const std::pair<nlohmann::json, const char*> cases[] = {
      {{{"url", "file:///etc/passwd"}}, "Not allowed to open url file:///etc/passwd"},
      {{{"url", "data:text/html,hi"}}, "Not allowed to open url data:text/html,hi"},
      {{{"url", "/usr/bin/xterm"}}, "Not allowed to open url /usr/bin/xterm"},
      {{{"url", "HTTPS://example.com/"}}, "Not allowed to open url HTTPS://example.com/"},
      {{{"url", " https://example.com/"}}, "Not allowed to open url  https://example.com/"},
      {{{"url", "https://example.com/"}, {"with", "firefox"}},
       "Not allowed to open url https://example.com/ with firefox"},
      {{{"url", "https://example.com/"}, {"with", ""}},
       "Not allowed to open url https://example.com/ with "},
  };
  for (const auto& [arguments, text] : cases) {
    auto answer = open(arguments);
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.value, text);
  }
  EXPECT_TRUE(opened().empty());
}

TEST_F(OpenUrl, AHandlerThatCannotStartAnswersTheSystemText) {
  platform->fake_system.open_error = "No application is registered as handling this file";
  auto answer = open({{"url", "https://example.com/"}});
  EXPECT_FALSE(answer.success);
  EXPECT_EQ(answer.value, "No application is registered as handling this file");
}

TEST_F(OpenUrl, ArgumentsAreChecked) {
  EXPECT_EQ(open(nlohmann::json::object()).value,
            "invalid args `url` for command `open_url`: command open_url missing required key "
            "url");
  EXPECT_EQ(open({{"url", "https://example.com/"}, {"with", 1}}).value,
            "invalid args `with` for command `open_url`: invalid type: integer `1`, expected a "
            "string");
  EXPECT_EQ(open(nlohmann::json::object(), "plugin:opener|open").value, "Command open not found");
}

}  // namespace
