// Calls through the whole native bridge (key, uploads, policy, routing), as
// the transport hands them over, from the dashboard and from other frames of
// its window.
#include <gtest/gtest.h>

#include <cctype>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/settings.h"
#include "bridge/wrong_key_log.h"
#include "commands/program_commands.h"
#include "support/command_fixture.h"

namespace {

using vurn::shell::PageCall;

class BridgeIsolation : public vurn::test::CommandFixture {
 protected:
  void SetUp() override {
    start([this](vurn::app::Application& app) {
      vurn::commands::add_app_commands(app.commands(), app.settings().identity.version_text);
      vurn::commands::add_program_commands(app.commands(), presenter(app));
    });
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

  // Every byte but letters and digits percent-encoded, as the relay may.
  static std::string encoded(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
      if (std::isalnum(c)) {
        out += static_cast<char>(c);
        continue;
      }
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
    return out;
  }

  // The relay's messages: ORIGIN, FORM, ADDRESS and BODY on their lines.
  PageCall part(std::string origin, std::string id, std::string bytes, std::string call_key,
                std::string for_command = {}, std::size_t size = 0) {
    std::string address = "vurn-ipc://localhost/?upload=" + encoded(id);
    if (id == "new") address += "&size=" + std::to_string(size ? size : bytes.size());
    if (!for_command.empty()) address += "&for=" + encoded(for_command);
    address += "&key=" + encoded(call_key);
    return PageCall{.message = origin + "\nb\n" + address + "\n" + bytes};
  }

  // A call whose body is `{}`, or the upload `body_upload` names.
  PageCall call(std::string origin, std::string command, std::string call_key,
                std::string body_upload = {}) {
    std::string address = "vurn-ipc://localhost/" + encoded(command) +
                          "?ok=1&err=2&kind=json&key=" + encoded(call_key);
    if (!body_upload.empty()) address += "&body=" + encoded(body_upload);
    return PageCall{.message =
                        origin + "\nt\n" + address + "\n" + (body_upload.empty() ? "{}" : "")};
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
    auto took = send(call(attempt.origin, "plugin:app|version", attempt.key, id));
    auto adding = send(part(attempt.origin, id, " ", attempt.key));

    if (attempt.key == key) {
      EXPECT_EQ(answer_of(took).value, "unknown upload");
      EXPECT_EQ(answer_of(adding).value, "unknown upload");
    } else {
      EXPECT_FALSE(has_answer(took));  // dropped: no answer at all
      EXPECT_FALSE(has_answer(adding));
    }
    auto answer = answer_of(send(call(dashboard, "plugin:app|version", key, id)));
    EXPECT_TRUE(answer.success) << attempt.origin << ": " << answer.value;
    EXPECT_EQ(answer.value, "0.2.6");
  }
}

TEST_F(BridgeIsolation, APartOfAnUploadNobodyOpenedIsRefused) {
  EXPECT_EQ(answer_of(send(part(dashboard, "1", "x", key))).value, "unknown upload");
}

// A page that begins to send a large text for a save has the dialog started
// meanwhile; only a document the command is open to, with the key, can.
TEST_F(BridgeIsolation, AnUploadForALargeSaveStartsItsDialogAheadForTheDashboardOnly) {
  const std::size_t large = 64 << 20;
  struct Case {
    std::string origin, key, command;
    std::size_t size;
    bool expected;
  };
  const Case cases[] = {{dashboard, key, "save_file", large, true},
                        {dashboard, key, "save_file", 1000, false},  // over in moments anyway
                        {dashboard, key, "plugin:app|version", large, false},
                        {dashboard, key, "not_a_command", large, false},
                        {frame, key, "save_file", large, false},
                        {dashboard, wrong_key, "save_file", large, false}};
  for (const auto& c : cases) {
    dialogs().file_dialog_steps.clear();
    send(part(c.origin, "new", "QUJD", c.key, c.command, c.size));
    platform->drain();
    EXPECT_EQ(dialogs().file_dialog_steps,
              c.expected ? std::vector<std::string>{"expect"} : std::vector<std::string>{})
        << c.origin << " " << c.command << " " << c.size;
  }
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

// Answers reach the transport on the main thread only, where its objects
// live: one given there at once, before the call returns; one a command on a
// worker gives, through the main loop.
TEST_F(BridgeIsolation, AnswersReachTheTransportOnTheMainThread) {
  struct ThreadSink : vurn::shell::ReplySink {
    void answer(bool, std::string json) override { record(json); }
    void refuse(std::string reason) override { record(reason); }
    void drop() override { record("dropped"); }
    void record(std::string what) {
      std::lock_guard lock(mutex);
      text = std::move(what);
      on_main = std::this_thread::get_id() == main;
    }
    std::optional<std::string> answered() {
      std::lock_guard lock(mutex);
      return text;
    }
    const std::thread::id main = std::this_thread::get_id();
    std::mutex mutex;
    std::optional<std::string> text;
    bool on_main = false;
  };
  auto version = std::make_shared<ThreadSink>();
  auto message = call(dashboard, "plugin:app|version", key);
  message.reply = version;
  host().on_page_call(window.get(), std::move(message));
  EXPECT_EQ(version->answered(), "\"0.2.6\"");  // no pass of the main loop needed
  EXPECT_TRUE(version->on_main);

  // save_file reads its arguments on a worker, and refuses these there.
  auto save = std::make_shared<ThreadSink>();
  message = call(dashboard, "save_file", key);
  message.reply = save;
  host().on_page_call(window.get(), std::move(message));
  ASSERT_TRUE(run_until([&] { return save->answered().has_value(); }));
  EXPECT_NE(save->answered()->find("defaultName"), std::string::npos) << *save->answered();
  EXPECT_TRUE(save->on_main);
}

// The key first, then the call's own fields, then what it names; a message
// out of form gets no answer at all.
TEST_F(BridgeIsolation, TheKeyIsCheckedBeforeAnythingTheMessageHolds) {
  struct Case {
    std::string message;
    std::string answer;
  };
  const std::string address = "\nt\nvurn-ipc://localhost/plugin%3Aapp%7Cversion?";
  const Case cases[] = {
      {dashboard + address + "ok=x&err=2&kind=json\n{}", "refused missing invoke key"},
      {dashboard + address + "ok=x&err=2&kind=json&key=" + wrong_key + "\n{}", "dropped"},
      {"null" + address + "ok=1&err=2&kind=json&key=" + wrong_key + "\n{}", "dropped"},
      {dashboard + address + "ok=x&err=2&kind=json&key=" + key + "&body=u\n",
       "refused invalid callback id"},
      {dashboard + address + "ok=1&err=&kind=json&key=" + key + "\n{}", "refused invalid error id"},
      {"null" + address + "ok=1&err=2&kind=json&key=" + key + "\n{}", "refused invalid origin: "},
      {dashboard + address + "ok=1&err=2&kind=text&key=" + key + "\n{}",
       "refused unexpected content type"},
      {dashboard + address + "ok=1&err=2&kind=json&key=" + key + "&blobs=%5B1%5D\n{}",
       "refused invalid blob reference"},
      {dashboard + address + "ok=1&err=2&kind=json&key=" + key + "&body=u\n",
       "refused unknown upload"},
      {dashboard + address + "ok=1&err=2&kind=json&key=" + key + "\n{\"a\":",
       "refused [json.exception.parse_error"},
      {dashboard + "\nb\nvurn-ipc://localhost/?upload=new&size=1&key=" + key + "\n\xff", "dropped"},
      {dashboard + address + "ok=1&err=2&kind=json&key=" + key + "\n{}", "ok \"0.2.6\""},
  };
  for (const auto& c : cases) {
    auto sink = std::make_shared<TextSink>();
    host().on_page_call(window.get(), PageCall{.message = c.message, .reply = sink});
    platform->drain();
    EXPECT_TRUE(sink->text.starts_with(c.answer)) << c.message << ": " << sink->text;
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
