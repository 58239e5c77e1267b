/*
 * Checks how a call in its wire form, with text in every field, is decoded into typed values or
 * refused with a reason. The transport tests start from valid_call, change what the case is about
 * and pass the result to decode_transport, which gives the decoded call or an error text. The
 * remaining tests cover key splitting, invoke keys and the responder, which answers through a
 * CountingSink that runs without any event loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "bridge/command_key.h"
#include "bridge/invoke_key.h"
#include "bridge/responder.h"
#include "bridge/transport.h"
#include "codec/json_reader.h"

namespace {

using vurn::bridge::WireCall;

// A call that decodes as it stands. A test that expects a refusal changes one field, so the reason
// can come from that field alone; keep every value here valid, or those tests would pass or fail
// for the wrong cause.
WireCall valid_call() {
  WireCall call;
  call.command = "plugin:app|version";
  call.success_id = "1";
  call.failure_id = "2";
  call.invoke_key = "k";
  call.origin = "https://vurn.example";
  call.content_type = "application/json";
  call.body = "{}";
  return call;
}

TEST(BridgeTransport, AcceptsTheWireForm) {
  auto call = valid_call();
  call.body = R"({"url":"https://x.test/"})";
  auto decoded = vurn::bridge::decode_transport(call);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->command, "plugin:app|version");
  // The ids arrive as the texts "1" and "2" and leave as numbers.
  EXPECT_EQ(decoded->success_id, 1u);
  EXPECT_EQ(decoded->failure_id, 2u);
  // The origin is parsed as a URL and written back in normal form, which adds the slash for the
  // empty path.
  EXPECT_EQ(decoded->origin.href, "https://vurn.example/");
  EXPECT_EQ(std::get<nlohmann::json>(decoded->arguments)["url"], "https://x.test/");
}

// Values are walked recursively later (answers, channels), so depth is
// bounded where the text is read; too deep is a parse failure like others.
TEST(BridgeTransport, RefusesArgumentsNestedTooDeep) {
  for (std::size_t levels : {std::size_t{vurn::codec::max_json_depth}, std::size_t{1'000'000}}) {
    auto call = valid_call();
    // The object around the arrays counts as a level too: max_json_depth brackets make a depth of
    // max_json_depth + 1. The case of a million levels shows that the reader gives up with an
    // error and does not recurse until the stack runs out.
    call.body = R"({"defaultName":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
    auto decoded = vurn::bridge::decode_transport(call);
    ASSERT_FALSE(decoded) << levels;
    EXPECT_EQ(decoded.error(), vurn::codec::json_too_deep_text());
  }
  auto call = valid_call();
  // One bracket fewer brings the total, with the object, to exactly max_json_depth, the deepest
  // text that is still accepted.
  std::size_t levels = vurn::codec::max_json_depth - 1;
  call.body = R"({"defaultName":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
  EXPECT_TRUE(vurn::bridge::decode_transport(call));
}

// Every name is passed on, to be refused by the access policy with the name
// in its text: the transport does not refuse odd ones.
TEST(BridgeTransport, AnyCommandNameIsAName) {
  // The name with a NUL needs its length of 3 spelled out, since a plain literal would end after
  // "a".
  for (std::string name : {std::string(), std::string("a\0b", 3), std::string("\xED\xA0\x80")}) {
    auto call = valid_call();
    call.command = name;
    auto decoded = vurn::bridge::decode_transport(call);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->command, name);
  }
}

TEST(BridgeTransport, RawBytesStayBytes) {
  auto call = valid_call();
  call.content_type = "application/octet-stream";
  // The body starts with NUL, so the length is given; without it the string would be empty. The
  // second byte, FF, can't occur in UTF-8, which shows that a body of this content type is not
  // read as text.
  call.body = std::string("\0\xff", 2);
  auto decoded = vurn::bridge::decode_transport(call);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(std::get<vurn::bridge::RawBytes>(decoded->arguments).bytes, std::string("\0\xff", 2));
}

TEST(BridgeTransport, RefusesCallsOutOfForm) {
  struct Case {
    void (*mutate)(WireCall&);
    // A prefix is enough, because the JSON library puts details such as the position after the
    // error's name.
    const char* reason_prefix;
  };
  // Browsers send the word "null" as the origin of an opaque page, so it is refused just like an
  // empty origin. Both parser failures must come back as error texts, not as exceptions that leave
  // decode_transport.
  const Case cases[] = {
      {[](WireCall& c) { c.success_id = "x1"; }, "invalid callback id"},
      {[](WireCall& c) { c.failure_id = ""; }, "invalid error id"},
      {[](WireCall& c) { c.invoke_key.clear(); }, "missing invoke key"},
      {[](WireCall& c) { c.origin = "null"; }, "invalid origin"},
      {[](WireCall& c) { c.origin.clear(); }, "invalid origin"},
      {[](WireCall& c) { c.content_type = "text/html"; }, "unexpected content type"},
      {[](WireCall& c) { c.body = "{\"a\":"; }, "[json.exception.parse_error"},
      // Too large for a double: the reader throws another kind of error.
      {[](WireCall& c) { c.body = "{\"a\":1e999}"; }, "[json.exception.out_of_range"},
  };
  for (const auto& c : cases) {
    auto call = valid_call();
    c.mutate(call);
    auto decoded = vurn::bridge::decode_transport(call);
    ASSERT_FALSE(decoded) << c.reason_prefix;
    EXPECT_TRUE(decoded.error().starts_with(c.reason_prefix)) << decoded.error();
  }
}

TEST(CommandKey, SplitsPluginKeys) {
  using vurn::bridge::split_plugin_key;
  EXPECT_FALSE(split_plugin_key("save_file"));
  // The prefix is compared with its letter case, so "Plugin:" makes this no plugin key.
  EXPECT_FALSE(split_plugin_key("Plugin:app|version"));
  auto k = split_plugin_key("plugin:opener|open_url");
  EXPECT_EQ(k->facility, "opener");
  EXPECT_EQ(k->command, "open_url");
  k = split_plugin_key("plugin:dialog");
  EXPECT_EQ(k->facility, "dialog");
  EXPECT_EQ(k->command, "");
  k = split_plugin_key("plugin:a|b|c");
  EXPECT_EQ(k->command, "b");
  EXPECT_EQ(vurn::bridge::plugin_not_found("x"), "plugin x not found");
  EXPECT_EQ(vurn::bridge::command_not_found("y"), "Command y not found");
}

TEST(InvokeKey, IsLongRandomHex) {
  auto a = vurn::bridge::generate_invoke_key();
  auto b = vurn::bridge::generate_invoke_key();
  EXPECT_EQ(a.size(), 32u);  // 128 bits
  // Two keys made in a row must differ; a fixed or repeated key would fail here.
  EXPECT_NE(a, b);
  EXPECT_TRUE(vurn::bridge::invoke_key_matches(a, a));
  EXPECT_FALSE(vurn::bridge::invoke_key_matches(a, b));
  EXPECT_FALSE(vurn::bridge::invoke_key_matches(a, a.substr(1)));
}

struct CountingSink : vurn::shell::ReplySink {
  std::atomic<int> answers{0};
  // A plain string without a lock: this holds as long as the responder delivers a single answer,
  // even when several threads race to give it.
  std::string last;
  // The success flag is ignored, so a test that needs to tell a result from an error has to do so
  // by the text.
  void answer(bool, std::string json) override {
    ++answers;
    last = json;
  }
  void refuse(std::string) override { ++answers; }
  void drop() override { ++answers; }
};

// A responder whose answers are delivered on the thread that gives them.
vurn::bridge::Responder answering_here(std::shared_ptr<CountingSink> sink) {
  return vurn::bridge::Responder(
      [](std::function<void()> task) {
        task();
        return true;
      },
      std::move(sink));
}

TEST(Responder, AnswersExactlyOnceAcrossThreads) {
  // A race shows up only under some thread timings, hence the many rounds, each with a fresh sink
  // and responder.
  for (int round = 0; round < 50; ++round) {
    auto sink = std::make_shared<CountingSink>();
    auto responder = answering_here(sink);
    std::vector<std::jthread> threads;
    // Odd numbers resolve and even ones reject, four threads each, so results compete with errors
    // for the one answer. Each thread holds its own copy of the responder.
    for (int i = 0; i < 8; ++i)
      threads.emplace_back([responder, i] {
        if (i % 2)
          responder.resolve(i);
        else
          responder.reject("e" + std::to_string(i));
      });
    threads.clear();
    EXPECT_EQ(sink->answers.load(), 1);
    // The copies share their state: this responder was never called itself, yet it knows that a
    // copy has answered.
    EXPECT_TRUE(responder.answered());
  }
}

TEST(Responder, ErrorsTravelAsJsonStrings) {
  auto sink = std::make_shared<CountingSink>();
  auto responder = answering_here(sink);
  responder.reject("a \"quoted\" text");
  EXPECT_EQ(sink->last, R"("a \"quoted\" text")");
}

// A lone surrogate travels as WTF-8; an error text gives it back as the
// escape the page's JSON reader turns into the same string. NUL too.
TEST(Responder, ErrorTextsRepeatLoneSurrogatesAndNulExactly) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"Command \xED\xA0\x80 not allowed by ACL", R"("Command \uD800 not allowed by ACL")"},
      {"\xED\xBF\xBFx\xED\xB0\x80", R"("\uDFFFx\uDC00")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"\xF0\x9F\x98\x80 \xED\xA0", "\"\xF0\x9F\x98\x80 \xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"", R"("")"},
  };
  for (const auto& c : cases) {
    auto sink = std::make_shared<CountingSink>();
    auto responder = answering_here(sink);
    responder.reject(c.text);
    EXPECT_EQ(sink->last, c.json);
  }
}

// A command name or a response body that is not UTF-8 ends up in an error
// text; the answer replaces the bad bytes instead of failing.
TEST(Responder, BytesThatAreNotUtf8AreReplaced) {
  // The bad text is sent once as an error and once as a result, because both paths turn a string
  // into JSON and must replace bytes in the same way.
  for (bool as_error : {true, false}) {
    auto sink = std::make_shared<CountingSink>();
    auto responder = answering_here(sink);
    std::string text = "Command a\xE3\xE3z not found";
    if (as_error)
      responder.reject(text);
    else
      responder.resolve(text);
    EXPECT_EQ(sink->last, "\"Command a\xEF\xBF\xBD\xEF\xBF\xBDz not found\"");
  }
}

}  // namespace
