#include <gtest/gtest.h>

#include "bridge/transport.h"
#include "bridge/uploads.h"

namespace {

using vurn::bridge::Blob;
using vurn::bridge::Uploads;

TEST(Uploads, JoinsPartsPerWindowUntilTaken) {
  Uploads uploads;
  uploads.append("main", "7", "abc", 6);
  uploads.append("other", "7", "xyz", 3);
  uploads.append("main", "7", "def", 0);
  EXPECT_EQ(uploads.take("main", "7"), "abcdef");
  EXPECT_FALSE(uploads.take("main", "7"));  // taken once
  EXPECT_EQ(uploads.take("other", "7"), "xyz");
}

TEST(Uploads, AnImpossibleSizeHintIsIgnored) {
  Uploads uploads;
  uploads.append("main", "1", "a", static_cast<std::size_t>(-1));
  EXPECT_EQ(uploads.take("main", "1"), "a");
}

TEST(Uploads, ForgettingAWindowDropsOnlyItsUploads) {
  Uploads uploads;
  uploads.append("main", "1", "a", 1);
  uploads.append("main", "2", "b", 1);
  uploads.append("main2", "1", "c", 1);
  uploads.forget("main");
  EXPECT_FALSE(uploads.take("main", "1"));
  EXPECT_FALSE(uploads.take("main", "2"));
  EXPECT_EQ(uploads.take("main2", "1"), "c");
}

vurn::shell::PageCall json_call(std::string body) {
  vurn::shell::PageCall call;
  call.command = "save_file";
  call.success_id = "1";
  call.failure_id = "2";
  call.invoke_key = "k";
  call.origin = "https://vurn.example/";
  call.content_type = "application/json";
  call.body = std::move(body);
  return call;
}

TEST(BridgeTransport, BlobsTakeThePlaceOfTheirPlaceholders) {
  auto call = json_call(R"({"defaultName":"r","dataBase64":"","nested":{"a/b":[""]}})");
  std::vector<Blob> blobs{{"/dataBase64", std::string(3 << 20, 'Q')}, {"/nested/a~1b/0", "x"}};
  auto decoded = vurn::bridge::decode_transport(call, std::move(blobs));
  ASSERT_TRUE(decoded) << decoded.error();
  const auto& json = std::get<nlohmann::json>(decoded->arguments);
  EXPECT_EQ(json["dataBase64"].get_ref<const std::string&>().size(), 3u << 20);
  EXPECT_EQ(json["nested"]["a/b"][0], "x");
  EXPECT_EQ(json["defaultName"], "r");
}

TEST(BridgeTransport, BlobReferencesMustNameAStringPlaceholder) {
  const char* pointers[] = {"/missing", "/n", "no-slash", "/list/5"};
  for (const char* pointer : pointers) {
    auto call = json_call(R"({"n":1,"list":[]})");
    auto decoded = vurn::bridge::decode_transport(call, {{pointer, "x"}});
    ASSERT_FALSE(decoded) << pointer;
    EXPECT_EQ(decoded.error(), "invalid blob reference");
  }
  auto bytes = json_call("ab");
  bytes.content_type = "application/octet-stream";
  EXPECT_FALSE(vurn::bridge::decode_transport(bytes, {{"", "x"}}));
}

}  // namespace
