/*
 * Checks how plugin command keys are split, how invoke keys differ and compare, and how a
 * responder turns a result or an error into one answer. The responder tests build a responder with
 * answering_here over a CountingSink and then call resolve or reject. Tasks run at once on the
 * calling thread, so the sink can be read as soon as the call returns. The sink counts answers,
 * refusals and drops alike and keeps the JSON text of the last answer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>

#include "bridge/command_key.h"
#include "bridge/invoke_key.h"
#include "bridge/responder.h"

namespace {

TEST(CommandKey, SplitsPluginKeys) {
  using vurn::bridge::split_plugin_key;
  EXPECT_FALSE(split_plugin_key("save_file"));
  EXPECT_FALSE(split_plugin_key("Plugin:app|version"));
  auto k = split_plugin_key("plugin:opener|open_url");
  EXPECT_EQ(k->facility, "opener");
  EXPECT_EQ(k->command, "open_url");
  // Without a bar the key still counts as a plugin key; its command is empty and not absent.
  k = split_plugin_key("plugin:dialog");
  EXPECT_EQ(k->facility, "dialog");
  EXPECT_EQ(k->command, "");
  // The command ends at the second bar, so the trailing "c" is not part of it.
  k = split_plugin_key("plugin:a|b|c");
  EXPECT_EQ(k->command, "b");
  EXPECT_EQ(vurn::bridge::plugin_not_found("x"), "plugin x not found");
  EXPECT_EQ(vurn::bridge::command_not_found("y"), "Command y not found");
}

TEST(InvokeKey, IsLongRandomHex) {
  auto a = vurn::bridge::generate_invoke_key();
  auto b = vurn::bridge::generate_invoke_key();
  EXPECT_EQ(a.size(), 32u);  // 128 bits
  EXPECT_NE(a, b);
  EXPECT_TRUE(vurn::bridge::invoke_key_matches(a, a));
  EXPECT_FALSE(vurn::bridge::invoke_key_matches(a, b));
  // A key that lacks its first character has 31 characters and must not match, although the rest
  // is the same.
  EXPECT_FALSE(vurn::bridge::invoke_key_matches(a, a.substr(1)));
}

struct CountingSink : vurn::shell::ReplySink {
  std::atomic<int> answers{0};
  std::string last;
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
  for (int round = 0; round < 50; ++round) {
    auto sink = std::make_shared<CountingSink>();
    auto responder = answering_here(sink);
    std::vector<std::jthread> threads;
    for (int i = 0; i < 8; ++i)
      threads.emplace_back([responder, i] {
        if (i % 2)
          responder.resolve(i);
        else
          responder.reject("e" + std::to_string(i));
      });
    // Destroying a jthread joins it, so all eight calls are over before the counter is read.
    threads.clear();
    EXPECT_EQ(sink->answers.load(), 1);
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
  // ED A0 80 is U+D800 in three bytes and becomes one escape. The cut-off ED A0 is no surrogate,
  // so its two bytes become two replacement characters, while the valid emoji before it passes
  // unescaped.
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
  for (bool as_error : {true, false}) {
    auto sink = std::make_shared<CountingSink>();
    auto responder = answering_here(sink);
    std::string text = "Command a\xE3\xE3z not found";
    if (as_error)
      responder.reject(text);
    else
      responder.resolve(text);
    // Neither E3 is followed by a continuation byte, so each becomes its own U+FFFD, written EF BF
    // BD.
    EXPECT_EQ(sink->last, "\"Command a\xEF\xBF\xBD\xEF\xBF\xBDz not found\"");
  }
}

}  // namespace
