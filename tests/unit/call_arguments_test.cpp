/*
 * Checks how the body of a call becomes its arguments, either parsed JSON or raw bytes, and how
 * separately sent blobs are fitted in. read_call_arguments gives back the arguments or an error
 * text. Blobs are passed by reference and name their place with a JSON pointer; depending on
 * BlobsGo, their parts are joined into the JSON or stay in the caller's list.
 */
#include "bridge/call_arguments.h"

#include <gtest/gtest.h>

#include "codec/json_reader.h"

namespace vurn::bridge {
namespace {

TEST(CallArguments, ReadsJsonText) {
  auto arguments = read_call_arguments(ArgumentKind::json, R"({"url":"https://x.test/"})");
  ASSERT_TRUE(arguments) << arguments.error();
  EXPECT_EQ(std::get<nlohmann::json>(*arguments)["url"], "https://x.test/");
}

// Values are walked recursively later (answers, channels), so depth is
// bounded where the text is read; too deep is a parse failure like others.
TEST(CallArguments, RefusesArgumentsNestedTooDeep) {
  // With the enclosing object, max_json_depth brackets are one level too many; below, one bracket
  // fewer just fits.
  for (std::size_t levels : {std::size_t{codec::max_json_depth}, std::size_t{1'000'000}}) {
    auto arguments =
        read_call_arguments(ArgumentKind::json, R"({"defaultName":)" + std::string(levels, '[') +
                                                    std::string(levels, ']') + "}");
    ASSERT_FALSE(arguments) << levels;
    EXPECT_EQ(arguments.error(), codec::json_too_deep_text());
  }
  std::size_t levels = codec::max_json_depth - 1;
  EXPECT_TRUE(read_call_arguments(
      ArgumentKind::json,
      R"({"defaultName":)" + std::string(levels, '[') + std::string(levels, ']') + "}"));
}

TEST(CallArguments, RawBytesStayBytes) {
  auto arguments = read_call_arguments(ArgumentKind::bytes, std::string("\0\xff", 2));
  ASSERT_TRUE(arguments);
  EXPECT_EQ(std::get<RawBytes>(*arguments).bytes, std::string("\0\xff", 2));
}

TEST(CallArguments, RefusesTextThatIsNoJson) {
  struct Case {
    const char* body;
    const char* reason_prefix;
  };
  // The first text ends before its value, the second is well formed but its number doesn't fit.
  const Case cases[] = {
      {"{\"a\":", "[json.exception.parse_error"},
      // Too large for a double: the reader throws another kind of error.
      {"{\"a\":1e999}", "[json.exception.out_of_range"},
  };
  for (const auto& c : cases) {
    auto arguments = read_call_arguments(ArgumentKind::json, c.body);
    ASSERT_FALSE(arguments) << c.body;
    EXPECT_TRUE(arguments.error().starts_with(c.reason_prefix)) << arguments.error();
  }
}

// A blob's parts joined in its placeholder's place, or left apart in their
// parts for a command that reads them so.
TEST(CallArguments, BlobsTakeThePlaceOfTheirPlaceholdersOrStayApart) {
  // Each blob's place holds an empty string, here one at the top and one inside an array under a
  // key with a slash.
  const char* body = R"({"defaultName":"r","dataBase64":"","nested":{"a/b":[""]}})";
  // Made anew for each call, since joining empties the list. In the second pointer "~1" stands for
  // the slash in "a/b" and "0" is the array index.
  auto blobs_of = [] {
    return std::vector<Blob>{
        {"/dataBase64", TextParts{std::string(3 << 20, 'Q'), std::string("RR")}},
        {"/nested/a~1b/0", TextParts{std::string("x")}}};
  };

  auto blobs = blobs_of();
  auto arguments = read_call_arguments(ArgumentKind::json, body, blobs);
  ASSERT_TRUE(arguments) << arguments.error();
  const auto& json = std::get<nlohmann::json>(*arguments);
  EXPECT_EQ(json["dataBase64"], std::string(3 << 20, 'Q') + "RR");
  EXPECT_EQ(json["nested"]["a/b"][0], "x");
  EXPECT_EQ(json["defaultName"], "r");
  EXPECT_TRUE(blobs.empty());

  blobs = blobs_of();
  auto apart = read_call_arguments(ArgumentKind::json, body, blobs, BlobsGo::apart);
  ASSERT_TRUE(apart) << apart.error();
  // The placeholder stays empty and the blob keeps its two parts, so the large text is never
  // joined.
  EXPECT_EQ(std::get<nlohmann::json>(*apart)["dataBase64"], "");
  ASSERT_EQ(blobs.size(), 2u);
  EXPECT_EQ(blobs[0].parts.size(), 2u);
}

TEST(CallArguments, BlobReferencesMustNameAStringPlaceholder) {
  // In order: a key that isn't there, a number instead of a string, a pointer without its leading
  // slash, and an index past the end of an empty list.
  const char* pointers[] = {"/missing", "/n", "no-slash", "/list/5"};
  // The references are checked even when the blobs stay apart and nothing is put in their place.
  for (auto blobs_go : {BlobsGo::into_arguments, BlobsGo::apart}) {
    for (const char* pointer : pointers) {
      std::vector<Blob> blobs{{pointer, TextParts{std::string("x")}}};
      auto arguments =
          read_call_arguments(ArgumentKind::json, R"({"n":1,"list":[]})", blobs, blobs_go);
      ASSERT_FALSE(arguments) << pointer;
      EXPECT_EQ(arguments.error(), "invalid blob reference");
    }
  }
}

}  // namespace
}  // namespace vurn::bridge
