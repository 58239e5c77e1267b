// Calls through the whole native bridge (key, uploads, policy, routing), as
// the transport hands them over, from the dashboard and from other frames of
// its window.
#include <gtest/gtest.h>

#include <string>

#include "app/settings.h"
#include "bridge/wrong_key_log.h"
#include "support/command_fixture.h"

namespace {

using vurn::shell::PageCall;

class BridgeIsolation : public vurn::test::CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    auto input = vurn::app::build_time_settings_input();
    dashboard = "https://" + input.service_host;
    if (!input.service_port.empty() && input.service_port != "443")
      dashboard += ":" + input.service_port;
    // The run's key, as the bridge script carries it.
    std::string script = host().page_scripts().at(0);
    auto at = script.find("const KEY = \"") + 13;
    key = script.substr(at, script.find('"', at) - at);
    ASSERT_EQ(key.size(), 32u);
  }

  // The application as the backend sees it: a private base, which only a
  // C-style cast may name.
  vurn::shell::Host& host() { return (vurn::shell::Host&)*app; }

  // Sends one message as the transport delivers it; returns the index of its
  // answer.
  std::size_t send(PageCall message) {
    auto sink = std::make_shared<vurn::test::RecordingSink>();
    sinks.push_back(sink);
    message.reply = sink;
    host().on_page_call(window.get(), std::move(message));
    platform->drain();
    return sinks.size() - 1;
  }

  PageCall part(std::string origin, std::string id, std::string bytes, std::string call_key) {
    PageCall message;
    message.origin = std::move(origin);
    message.upload_id = std::move(id);
    message.upload_size = std::to_string(bytes.size());
    message.body = std::move(bytes);
    message.invoke_key = std::move(call_key);
    return message;
  }

  PageCall call(std::string origin, std::string command, std::string call_key) {
    PageCall message;
    message.origin = std::move(origin);
    message.command = std::move(command);
    message.success_id = "1";
    message.failure_id = "2";
    message.content_type = "application/json";
    message.body = "{}";
    message.invoke_key = std::move(call_key);
    return message;
  }

  // Opens an upload from the dashboard; its id.
  std::string upload(const std::string& bytes) {
    auto answer = answer_of(send(part(dashboard, "new", bytes, key)));
    EXPECT_TRUE(answer.success);
    return answer.value.is_string() ? answer.value.get<std::string>() : "";
  }

  std::string dashboard;
  std::string key;
  const std::string frame = "https://ads.example";
  const std::string wrong_key = std::string(32, '0');
};

// Whatever another frame sends, with or without the key, naming the
// dashboard's upload does not take it or change it.
TEST_F(BridgeIsolation, AnotherFramesMessagesNeverReachTheDashboardsUpload) {
  struct Attempt {
    std::string origin;
    std::string key;
  };
  const Attempt attempts[] = {{frame, wrong_key}, {dashboard, wrong_key}, {frame, key}};
  for (const auto& attempt : attempts) {
    auto id = upload("{}");
    auto taking = call(attempt.origin, "plugin:app|version", attempt.key);
    taking.body.clear();
    taking.body_upload = id;
    auto took = send(std::move(taking));
    auto adding = send(part(attempt.origin, id, " ", attempt.key));

    if (attempt.key == key) {
      EXPECT_EQ(answer_of(took).value, "unknown upload");
      EXPECT_EQ(answer_of(adding).value, "unknown upload");
    } else {
      EXPECT_FALSE(has_answer(took));  // dropped: no answer at all
      EXPECT_FALSE(has_answer(adding));
    }
    auto own = call(dashboard, "plugin:app|version", key);
    own.body.clear();
    own.body_upload = id;
    auto answer = answer_of(send(std::move(own)));
    EXPECT_TRUE(answer.success) << attempt.origin << ": " << answer.value;
    EXPECT_EQ(answer.value, "0.2.6");
  }
}

TEST_F(BridgeIsolation, APartOfAnUploadNobodyOpenedIsRefused) {
  EXPECT_EQ(answer_of(send(part(dashboard, "1", "x", key))).value, "unknown upload");
}

// The answer's text as sent, JSON or not.
struct TextSink : vurn::shell::ReplySink {
  void answer(bool success, std::string json) override {
    text = (success ? "ok " : "error ") + json;
  }
  void refuse(std::string reason) override { text = "refused " + reason; }
  void drop() override { text = "dropped"; }
  std::string text;
};

// Every name is a name: the policy refuses those it does not list, with the
// name as sent (a lone surrogate arrives in its WTF-8 form and goes back as
// its JSON escape).
TEST_F(BridgeIsolation, OddCommandNamesAreRefusedByThePolicy) {
  struct Case {
    std::string name;
    std::string answer;
  };
  const Case cases[] = {
      {"", R"(error "Command  not allowed by ACL")"},
      {std::string("print_page\0", 11), R"(error "Command print_page\u0000 not allowed by ACL")"},
      {std::string("\0", 1), R"(error "Command \u0000 not allowed by ACL")"},
      {"\xED\xA0\x80", R"(error "Command \uD800 not allowed by ACL")"},
  };
  for (const auto& c : cases) {
    auto message = call(dashboard, c.name, key);
    auto sink = std::make_shared<TextSink>();
    message.reply = sink;
    host().on_page_call(window.get(), std::move(message));
    platform->drain();
    EXPECT_EQ(sink->text, c.answer);
  }
}

TEST_F(BridgeIsolation, WrongKeysAreReportedOncePerDocument) {
  testing::internal::CaptureStderr();
  for (int i = 0; i < 20; ++i) send(call(frame, "plugin:app|version", wrong_key));
  for (int i = 0; i < 5; ++i) send(part(frame, "new", "x", wrong_key));
  host().on_document_started(*window);
  send(call(frame, "plugin:app|version", wrong_key));
  send(call(frame, "plugin:app|version", wrong_key));
  std::string written = testing::internal::GetCapturedStderr();
  const std::string line = "refused a page call with a wrong invocation key\n";
  EXPECT_EQ(written, line + line);
  EXPECT_EQ(written.find(wrong_key), std::string::npos);
}

// A frame that keeps reloading the page gets a few lines, not one per load.
TEST_F(BridgeIsolation, WrongKeyLinesAreBoundedPerRun) {
  testing::internal::CaptureStderr();
  for (int i = 0; i < 100; ++i) {
    host().on_document_started(*window);
    send(call(frame, "plugin:app|version", wrong_key));
  }
  std::string written = testing::internal::GetCapturedStderr();
  std::size_t lines = 0;
  for (char c : written) lines += c == '\n';
  EXPECT_EQ(lines, vurn::bridge::WrongKeyLog::run_limit);
}

}  // namespace
