/*
 * The tests hand read_call_message whole messages made of an origin line, a form line, an address
 * line and a body, then check the fields it fills in a PageCall. The address carries the
 * percent-encoded command in its path and the ids, body kind and key in its query. Form "t" gives
 * the body as text, form "b" turns each character back into one byte. A message that breaks this
 * layout must yield false.
 */
#include "shell/gtk/ipc_request.h"

#include <gtest/gtest.h>

namespace vurn::shell::gtk {
namespace {

constexpr std::string_view call_address =
    "vurn-ipc://localhost/plugin%3Aapp%7Cversion?ok=1&err=2&kind=json&key=K";

TEST(CallMessage, ReadsTheRelaysMessage) {
  PageCall call;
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

TEST(CallMessage, ReadsBytesWrittenOneCharacterPerByte) {
  PageCall call;
  // The body is the characters U+0001, U+00FF and U+007F. The UTF-8 pair c3 bf must come out as
  // the single byte ff, so four bytes sent give the three that size=3 announces.
  ASSERT_TRUE(read_call_message("null\nb\nvurn-ipc://localhost/?upload=new&size=3&key=K\n"
                                "\x01\xc3\xbf\x7f",
                                call));
  EXPECT_EQ(call.body, "\x01\xff\x7f");
  EXPECT_EQ(call.upload_id, "new");
  EXPECT_EQ(call.upload_size, "3");
}

// NUL and the WTF-8 form of a lone surrogate are kept, so that a refusal can
// name the command exactly as sent.
TEST(CallMessage, CommandNamesAreReadAsBytes) {
  struct Case {
    const char* path;
    std::string command;
  };
  // The second command is built with an explicit length of 3, because a plain literal would end at
  // its NUL.
  const Case cases[] = {{"", ""},
                        {"a%00b", std::string("a\0b", 3)},
                        {"%ED%A0%80", "\xED\xA0\x80"},
                        {"plugin%3Aapp%7Cversion", "plugin:app|version"}};
  for (const auto& c : cases) {
    PageCall call;
    ASSERT_TRUE(read_call_message("https://vurn.example\nt\nvurn-ipc://localhost/" +
                                      std::string(c.path) + "?ok=1&err=2&kind=json&key=K\n{}",
                                  call));
    EXPECT_EQ(call.command, c.command) << c.path;
  }
}

TEST(CallMessage, RefusesMessagesOutOfForm) {
  // The c4 80 body is U+0100, one past the largest character that fits a byte.
  for (std::string_view message : {
           "",
           "https://vurn.example",
           "https://vurn.example\nt\nvurn-ipc://localhost/x",  // no body line
           "https://vurn.example\nx\nvurn-ipc://localhost/x\n{}",  // unknown form
           "https://vurn.example\nb\nvurn-ipc://localhost/x\n\xc4\x80",  // not one byte
           "https://vurn.example\nb\nvurn-ipc://localhost/x\n\xff",  // not UTF-8
       }) {
    PageCall call;
    EXPECT_FALSE(read_call_message(std::string(message), call)) << message;
  }
}

}  // namespace
}  // namespace vurn::shell::gtk
