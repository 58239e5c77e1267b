/*
 * Checks how the bridge reads typed arguments out of a call: strings, optional strings and
 * booleans, and 32-bit integers. Each test builds a Call by hand and passes it to a reader with a
 * key, then compares the value or the error. Error texts are mostly compared in full, so a change
 * of wording in the readers fails here.
 */
#include <gtest/gtest.h>

#include "bridge/arguments.h"

namespace {

using nlohmann::json;
using vurn::bridge::Call;
using vurn::bridge::RawBytes;

// The command name matters because the readers repeat it in their error texts.
Call save_file_call(json args) {
  Call call;
  call.command = "save_file";
  call.arguments = std::move(args);
  return call;
}

TEST(BridgeArguments, InvalidArgumentTexts) {
  struct Case {
    json args;
    const char* key;
    const char* text;
  };
  // A braced list of key and value pairs becomes a JSON object, so {{{"defaultName", 5}}} is an
  // object with one key. Real arrays are spelled json::array to avoid that reading. A null value
  // is a wrong type for a required string, whereas an absent key is reported as missing.
  const Case cases[] = {
      {json::object(), "dataBase64",
       "invalid args `dataBase64` for command `save_file`: command save_file missing required "
       "key dataBase64"},
      {{{"extension", nullptr}},
       "extension",
       "invalid args `extension` for command `save_file`: invalid type: null, expected a string"},
      {{{"defaultName", 5}},
       "defaultName",
       "invalid args `defaultName` for command `save_file`: invalid type: integer `5`, expected "
       "a string"},
      {{{"defaultName", -7}},
       "defaultName",
       "invalid args `defaultName` for command `save_file`: invalid type: integer `-7`, "
       "expected a string"},
      {{{"defaultName", 2.5}},
       "defaultName",
       "invalid args `defaultName` for command `save_file`: invalid type: floating point `2.5`, "
       "expected a string"},
      {{{"defaultName", 5.0}},
       "defaultName",
       "invalid args `defaultName` for command `save_file`: invalid type: floating point `5.0`, "
       "expected a string"},
      {{{"defaultName", true}},
       "defaultName",
       "invalid args `defaultName` for command `save_file`: invalid type: boolean `true`, "
       "expected a string"},
      {{{"defaultName", json::array({1})}},
       "defaultName",
       "invalid args `defaultName` for command `save_file`: invalid type: sequence, expected a "
       "string"},
      {{{"defaultName", json::object()}},
       "defaultName",
       "invalid args `defaultName` for command `save_file`: invalid type: map, expected a "
       "string"},
      // Snake case is not camel case.
      {{{"default_name", "a"}},
       "defaultName",
       "invalid args `defaultName` for command `save_file`: command save_file missing required "
       "key defaultName"},
      // A value that is not an object has no keys.
      {json::array({1, 2}), "defaultName",
       "invalid args `defaultName` for command `save_file`: command save_file missing required "
       "key defaultName"},
  };
  for (const auto& c : cases) {
    auto result = vurn::bridge::read_string(save_file_call(c.args), c.key);
    ASSERT_FALSE(result) << c.args.dump();
    EXPECT_EQ(result.error(), c.text);
  }
}

TEST(BridgeArguments, BytesPayloadHasNoKeys) {
  Call call;
  call.command = "save_file";
  // Arguments hold either JSON or raw bytes. With bytes the error says so, instead of calling the
  // key missing.
  call.arguments = RawBytes{"\x01\x02"};
  auto result = vurn::bridge::read_string(call, "defaultName");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "invalid args `defaultName` for command `save_file`: command save_file expected a "
            "value for key defaultName but the IPC call used a bytes payload");
}

TEST(BridgeArguments, StringsAndOptionals) {
  auto call = save_file_call({{"defaultName", ""}, {"title", nullptr}, {"flag", false}});
  // An empty string is a value, not a missing argument.
  EXPECT_EQ(vurn::bridge::read_string(call, "defaultName").value(), "");
  EXPECT_EQ(vurn::bridge::read_optional_string(call, "title").value(), std::nullopt);
  EXPECT_EQ(vurn::bridge::read_optional_string(call, "absent").value(), std::nullopt);
  // The optional must hold false; an empty one would not compare equal to it.
  EXPECT_EQ(vurn::bridge::read_optional_bool(call, "flag").value(), false);
  // A string where a boolean belongs is an error, not an absent value.
  EXPECT_FALSE(vurn::bridge::read_optional_bool(call, "defaultName"));
}

TEST(BridgeArguments, IntegerRanges) {
  Call call;
  call.command = "exit";
  // b is the lowest i32. c exceeds the highest, 2147483647, so it is an integer with an invalid
  // value, while d is not an integer and gets the invalid type text.
  call.arguments = json{{"a", 3}, {"b", -2147483648LL}, {"c", 3000000000LL}, {"d", 1.5}};
  EXPECT_EQ(vurn::bridge::read_i32(call, "a").value(), 3);
  EXPECT_EQ(vurn::bridge::read_i32(call, "b").value(), -2147483648);
  EXPECT_EQ(vurn::bridge::read_i32(call, "c").error(),
            "invalid args `c` for command `exit`: invalid value: integer `3000000000`, expected "
            "i32");
  EXPECT_EQ(vurn::bridge::read_i32(call, "d").error(),
            "invalid args `d` for command `exit`: invalid type: floating point `1.5`, expected "
            "i32");
  // A negative number is refused for an unsigned argument rather than wrapped to 4294967295.
  EXPECT_FALSE(vurn::bridge::read_u32(Call{.command = "x", .arguments = json{{"v", -1}}}, "v"));
}

// A string sent apart from its call's JSON text may be any bytes; the
// reason names it with replacement characters instead of failing.
TEST(BridgeArguments, AStringThatIsNotUtf8IsDescribed) {
  Call call;
  call.command = "exit";
  call.arguments = json{{"code", std::string("a\xFF")}};
  // The byte FF cannot occur in UTF-8, so it comes back as U+FFFD, encoded EF BF BD, and the "a"
  // before it is kept.
  EXPECT_EQ(vurn::bridge::read_i32(call, "code").error(),
            "invalid args `code` for command `exit`: invalid type: string \"a\xEF\xBF\xBD\", "
            "expected i32");
}

}  // namespace
