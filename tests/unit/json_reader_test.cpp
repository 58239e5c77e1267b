#include "codec/json_reader.h"

#include <gtest/gtest.h>

#include "state/window_state_file.h"
#include "update/manifest.h"

namespace {

using vurn::codec::json_too_deep_text;
using vurn::codec::max_json_depth;
using vurn::codec::read_json;

// `levels` arrays, one inside the other, around `inner`.
std::string nested_arrays(std::size_t levels, std::string_view inner = "") {
  return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
}

// `levels` objects, each the member "a" of the one around it.
std::string nested_objects(std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += "{\"a\":";
  text += "1";
  return text + std::string(levels, '}');
}

TEST(JsonReader, ReadsDocumentsUpToTheDepthLimit) {
  const std::size_t limit = max_json_depth;
  for (const auto& text : {nested_arrays(limit), nested_objects(limit),
                           "[" + nested_arrays(limit - 1) + "," + nested_objects(limit - 1) + "]",
                           std::string("\"text\""), std::string("[1, {\"a\": null}]")}) {
    auto plain = read_json(text);
    ASSERT_TRUE(plain) << text << ": " << plain.error();
    EXPECT_EQ(*plain, nlohmann::json::parse(text));
    auto ordered = read_json<nlohmann::ordered_json>(text);
    ASSERT_TRUE(ordered) << ordered.error();
    EXPECT_EQ(ordered->dump(), nlohmann::ordered_json::parse(text).dump());
  }
}

TEST(JsonReader, RefusesDeeperDocumentsWithoutBuildingThem) {
  const std::size_t limit = max_json_depth;
  const std::string cases[] = {
      nested_arrays(limit + 1),
      nested_objects(limit + 1),
      "[1, " + nested_arrays(limit) + "]",
      // Unbalanced and long: refused at the limit, before the rest is read.
      std::string(4'000'000, '['),
      [] {
        std::string text = "{";
        for (int i = 0; i < 500'000; ++i) text += "\"k\":{";
        return text;
      }(),
  };
  for (const auto& text : cases) {
    auto plain = read_json(text);
    ASSERT_FALSE(plain) << text.substr(0, 40);
    EXPECT_EQ(plain.error(), json_too_deep_text());
    auto ordered = read_json<nlohmann::ordered_json>(text);
    ASSERT_FALSE(ordered);
    EXPECT_EQ(ordered.error(), json_too_deep_text());
  }
}

TEST(JsonReader, OtherFaultsKeepTheParsersMessage) {
  for (const char* text : {"{", "[1,]", "1e999999", "\"\xff\""}) {
    auto read = read_json(text);
    ASSERT_FALSE(read) << text;
    EXPECT_TRUE(read.error().starts_with("[json.exception.")) << read.error();
  }
}

// About 60,000 levels in a 120 KB body: once enough to end the program on
// every start, when the manifest was converted level by level.
const std::string deep_feed_body = nested_arrays(60'000);
const std::string deeper_body = nested_arrays(1'000'000);

// A page call's arguments are checked in bridge_transport_test, the file
// dialog helper's messages in file_dialog_messages_test.
TEST(JsonReader, EveryOutsideDocumentIsRefusedWithItsPathsOrdinaryError) {
  for (const auto* body : {&deep_feed_body, &deeper_body}) {
    auto manifest = vurn::update::read_manifest_body(*body);
    ASSERT_FALSE(manifest);
    EXPECT_EQ(manifest.error(), "error decoding response body: " + json_too_deep_text());

    std::string object_body = R"({"version":"1.0.0","notes":)" + *body + "}";
    manifest = vurn::update::read_manifest_body(object_body);
    ASSERT_FALSE(manifest);
    EXPECT_EQ(manifest.error(), "error decoding response body: " + json_too_deep_text());

    auto records = vurn::state::parse_window_state(R"({"main":)" + *body + "}");
    ASSERT_FALSE(records);
    EXPECT_EQ(records.error(), "not valid JSON");
  }
}

}  // namespace
