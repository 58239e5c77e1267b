/*
 * Checks how a relayed message is read into a WireCall. A message has the origin on its first
 * line, a letter for the body's form on the second, the address on the third, and the body after
 * that. The address carries the command as its percent-encoded path and the other fields as query
 * parameters. read_call_message handles the whole message and reports whether it was in form,
 * while read_call_address fills in the address fields alone.
 */
#include "bridge/call_message.h"

#include <gtest/gtest.h>

namespace vurn::bridge {
namespace {

using bridge::WireCall;

// "%3A" is the colon and "%7C" the bar, so the path decodes to "plugin:app|version".
constexpr std::string_view call_address =
    "vurn-ipc://localhost/plugin%3Aapp%7Cversion?ok=1&err=2&kind=json&key=K";

TEST(PortableCallMessage, ReadsTheRelaysMessage) {
  WireCall call;
  ASSERT_TRUE(read_call_message(
      "https://vurn.example\nt\n" + std::string(call_address) + "\n{\"a\":\"x\ny\"}\n", call));
  EXPECT_EQ(call.origin, "https://vurn.example");
  EXPECT_EQ(call.command, "plugin:app|version");
  EXPECT_EQ(call.success_id, "1");
  EXPECT_EQ(call.failure_id, "2");
  EXPECT_EQ(call.content_type, "application/json");
  EXPECT_EQ(call.invoke_key, "K");
  // Line breaks after the address belong to the body.
  EXPECT_EQ(call.body, "{\"a\":\"x\ny\"}\n");
}

// The first part of an upload asks for a new one; later parts name it.
TEST(PortableCallMessage, ReadsBytesWrittenOneCharacterPerByte) {
  struct Case {
    const char* query;
    const char* upload_id;
    const char* upload_size;
  };
  const Case cases[] = {{"?upload=new&size=3&key=K", "new", "3"},
                        {"?upload=3&size=3&key=K", "3", "3"},
                        {"?upload=3&key=K", "3", ""}};
  for (const auto& c : cases) {
    WireCall call;
    // Under "b" each character stands for one byte: C3 BF is U+00FF in UTF-8 and becomes the
    // single byte FF, so four bytes of text give a body of three. The origin "null" is taken over
    // here without a check.
    ASSERT_TRUE(read_call_message(
        "null\nb\nvurn-ipc://localhost/" + std::string(c.query) + "\n\x01\xc3\xbf\x7f", call))
        << c.query;
    EXPECT_EQ(call.body, "\x01\xff\x7f") << c.query;
    EXPECT_EQ(call.command, "") << c.query;
    EXPECT_EQ(call.upload_id, c.upload_id) << c.query;
    EXPECT_EQ(call.upload_size, c.upload_size) << c.query;
  }
}

// NUL and the WTF-8 form of a lone surrogate are kept, so that a refusal can
// name the command exactly as sent.
TEST(PortableCallMessage, CommandNamesAreReadAsBytes) {
  struct Case {
    const char* path;
    std::string command;
  };
  // Hex digits count in either case, and FF C0 is kept although it is not UTF-8.
  const Case cases[] = {{"", ""},
                        {"a%00b", std::string("a\0b", 3)},
                        {"%ED%A0%80", "\xED\xA0\x80"},
                        {"%ed%a0%80x", "\xED\xA0\x80x"},
                        {"%FF%C0", "\xFF\xC0"},
                        {"plugin%3Aapp%7Cversion", "plugin:app|version"}};
  for (const auto& c : cases) {
    WireCall call;
    ASSERT_TRUE(read_call_message("https://vurn.example\nt\nvurn-ipc://localhost/" +
                                      std::string(c.path) + "?ok=1&err=2&kind=json&key=K\n{}",
                                  call));
    EXPECT_EQ(call.command, c.command) << c.path;
    EXPECT_EQ(call.invoke_key, "K") << c.path;
  }
}

TEST(PortableCallMessage, ReadsEveryFieldOfTheAddressDecoded) {
  WireCall call;
  // The query is split before it is decoded, so "%26" gives an ampersand inside the key and
  // doesn't end it. The unknown parameter and the fragment are ignored.
  read_call_address("vurn-ipc://localhost/save_file?ok=5&err=6&kind=bytes&key=a%26b"
                    "&body=u1&blobs=%5B%5B%22u2%22%2C%22%2Fx%22%5D%5D&unknown=1#frag",
                    call);
  EXPECT_EQ(call.command, "save_file");
  EXPECT_EQ(call.content_type, "application/octet-stream");
  EXPECT_EQ(call.invoke_key, "a&b");
  EXPECT_EQ(call.body_upload, "u1");
  EXPECT_EQ(call.blobs, "[[\"u2\",\"/x\"]]");
}

TEST(PortableCallMessage, AnAddressOfAnotherFormLeavesTheCallAsItWas) {
  WireCall call;
  call.command = "before";
  read_call_address("https://vurn.example/print_page?key=K", call);
  EXPECT_EQ(call.command, "before");
  // Nothing is taken from such an address, not even the key in its query.
  EXPECT_EQ(call.invoke_key, "");
}

TEST(PortableCallMessage, RefusesMessagesOutOfForm) {
  // C4 80 is U+0100, one above the highest character that can stand for a byte.
  for (std::string_view message : {
           "",
           "https://vurn.example",
           "https://vurn.example\nt\nvurn-ipc://localhost/x",  // no body line
           "https://vurn.example\nx\nvurn-ipc://localhost/x\n{}",  // unknown form
           "https://vurn.example\nb\nvurn-ipc://localhost/x\n\xc4\x80",  // not one byte
           "https://vurn.example\nb\nvurn-ipc://localhost/x\n\xff",  // not UTF-8
       }) {
    WireCall call;
    EXPECT_FALSE(read_call_message(std::string(message), call)) << message;
  }
}

}  // namespace
}  // namespace vurn::bridge
