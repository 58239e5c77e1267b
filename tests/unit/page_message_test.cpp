#include "bridge/page_message.h"

#include <gtest/gtest.h>

namespace vurn::bridge {
namespace {

constexpr std::string_view call_address =
    "vurn-ipc://localhost/plugin%3Aapp%7Cversion?ok=1&err=2&kind=json&key=K";

// The message's call, which must have read without a fault.
CallRequest call_of(std::string message) {
  auto read = read_page_message(std::move(message));
  EXPECT_TRUE(read);
  if (!read) return {};
  auto* call = std::get_if<Result<CallRequest>>(&read->content);
  EXPECT_TRUE(call && *call) << (call ? call->error() : "a part");
  return call && *call ? std::move(**call) : CallRequest{};
}

TEST(PageMessage, ReadsTheRelaysCall) {
  auto read = read_page_message("https://vurn.example:8443\nt\n" + std::string(call_address) +
                                "\n{\"a\":\"x\ny\"}\n");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->invoke_key, "K");
  auto& call = std::get<Result<CallRequest>>(read->content);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->origin_text, "https://vurn.example:8443");
  EXPECT_EQ(call->origin.href, "https://vurn.example:8443/");
  EXPECT_EQ(call->command, "plugin:app|version");
  EXPECT_EQ(call->success_id, 1u);
  EXPECT_EQ(call->failure_id, 2u);
  EXPECT_EQ(call->kind, ArgumentKind::json);
  // Line breaks after the address belong to the body.
  EXPECT_EQ(call->body.view(), "{\"a\":\"x\ny\"}\n");
  EXPECT_EQ(call->body_upload, "");
  EXPECT_TRUE(call->blobs.empty());
}

// A transport that carried the body apart hands it over as the body's end:
// the message reads as if it were one text.
TEST(PageMessage, ABodyCarriedApartFollowsTheMessage) {
  struct Case {
    const char* form;
    const char* inline_body;
    std::string apart;
    std::string body;
  };
  const Case cases[] = {
      {"t", "", "{\"a\":1}", "{\"a\":1}"},
      {"t", "{\"a\":", "1}", "{\"a\":1}"},
      {"t", "{}", "", "{}"},
      // Bytes as text of one character per byte: U+00FF is the byte FF.
      {"b", "\x01", "\xC3\xBF", std::string("\x01\xFF", 2)},
  };
  for (const auto& c : cases) {
    std::string head = "https://vurn.example\n" + std::string(c.form) +
                       "\nvurn-ipc://localhost/x?ok=1&err=2&kind=" +
                       (std::string(c.form) == "t" ? "json" : "bytes") + "&key=K\n";
    auto read = read_page_message(head + c.inline_body, c.apart);
    ASSERT_TRUE(read) << c.form << c.inline_body;
    auto& call = std::get<Result<CallRequest>>(read->content);
    ASSERT_TRUE(call) << call.error();
    EXPECT_EQ(call->body.view(), c.body) << c.form << c.inline_body;
  }

  // A text body that is all apart stays where the transport put it.
  const std::string file = "{\"a\":1}";
  auto owner = std::make_shared<int>();
  auto read = read_page_message(
      "https://vurn.example\nt\nvurn-ipc://localhost/x?ok=1&err=2&kind=json&key=K\n",
      vurn::shell::SharedBytes(file, owner));
  ASSERT_TRUE(read);
  auto& call = std::get<Result<CallRequest>>(read->content);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->body.view().data(), file.data());
  read.reset();
  EXPECT_EQ(owner.use_count(), 1);  // and is let go with the call
}

// The first part of an upload asks for a new one, and may say what for;
// later parts name it.
TEST(PageMessage, ReadsUploadPartsWrittenOneCharacterPerByte) {
  struct Case {
    const char* query;
    const char* upload;
    std::size_t expected_size;
    const char* command = "";
  };
  const Case cases[] = {
      {"?upload=new&size=3&key=K", "new", 3},
      {"?upload=new&size=x&key=K", "new", 0},  // only the page's word
      {"?upload=new&size=3&for=plugin%3Adialog%7Csave%26x&key=K", "new", 3, "plugin:dialog|save&x"},
      {"?upload=3&size=3&for=save_file&key=K", "3", 0},
      {"?upload=3&key=K", "3", 0}};
  for (const auto& c : cases) {
    auto read = read_page_message("null\nb\nvurn-ipc://localhost/" + std::string(c.query) +
                                  "\n\x01\xc3\xbf\x7f");
    ASSERT_TRUE(read) << c.query;
    EXPECT_EQ(read->invoke_key, "K") << c.query;
    auto* part = std::get_if<UploadPart>(&read->content);
    ASSERT_TRUE(part) << c.query;
    EXPECT_EQ(part->bytes.view(), "\x01\xff\x7f") << c.query;
    EXPECT_EQ(part->origin, "null") << c.query;
    EXPECT_EQ(part->upload, c.upload) << c.query;
    EXPECT_EQ(part->opens_upload(), c.upload == std::string_view("new")) << c.query;
    EXPECT_EQ(part->expected_size, c.expected_size) << c.query;
    EXPECT_EQ(part->command, c.command) << c.query;
  }
}

// NUL and the WTF-8 form of a lone surrogate are kept, so that a refusal can
// name the command exactly as sent. Every name is passed on, to be refused
// by the access policy with the name in its text.
TEST(PageMessage, CommandNamesAreReadAsBytes) {
  struct Case {
    const char* path;
    std::string command;
  };
  const Case cases[] = {{"", ""},
                        {"a%00b", std::string("a\0b", 3)},
                        {"%ED%A0%80", "\xED\xA0\x80"},
                        {"%ed%a0%80x", "\xED\xA0\x80x"},
                        {"%FF%C0", "\xFF\xC0"},
                        {"plugin%3Aapp%7Cversion", "plugin:app|version"}};
  for (const auto& c : cases) {
    auto call = call_of("https://vurn.example\nt\nvurn-ipc://localhost/" + std::string(c.path) +
                        "?ok=1&err=2&kind=json&key=K\n{}");
    EXPECT_EQ(call.command, c.command) << c.path;
  }
}

TEST(PageMessage, ReadsEveryFieldOfTheAddressDecoded) {
  auto read = read_page_message(
      "https://vurn.example\nt\n"
      "vurn-ipc://localhost/save_file?ok=5&err=6&kind=json&key=a%26b"
      "&body=u1&blobs=%5B%5B%22u2%22%2C%22%2Fx%22%5D%2C%5B%22u3%22%2C%22%22%5D%5D"
      "&unknown=1#frag\n");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->invoke_key, "a&b");
  auto& call = std::get<Result<CallRequest>>(read->content);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->command, "save_file");
  EXPECT_EQ(call->success_id, 5u);
  EXPECT_EQ(call->failure_id, 6u);
  EXPECT_EQ(call->body_upload, "u1");
  ASSERT_EQ(call->blobs.size(), 2u);
  EXPECT_EQ(call->blobs[0].upload, "u2");
  EXPECT_EQ(call->blobs[0].pointer, "/x");
  EXPECT_EQ(call->blobs[1].upload, "u3");
  EXPECT_EQ(call->blobs[1].pointer, "");

  auto bytes = call_of(
      "https://vurn.example\nt\nvurn-ipc://localhost/x?ok=1&err=2&kind=bytes&key=K"
      "&blobs=%5B%5D\nab");
  EXPECT_EQ(bytes.kind, ArgumentKind::bytes);
  EXPECT_EQ(bytes.body.view(), "ab");
}

// Such a message names no key: it is refused before its fields count.
TEST(PageMessage, AnAddressOfAnotherFormHasNoFields) {
  auto read =
      read_page_message("https://vurn.example\nt\nhttps://vurn.example/print_page?key=K\n{}");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->invoke_key, "");
  EXPECT_TRUE(std::holds_alternative<Result<CallRequest>>(read->content));
}

// A call whose fields are out of form reads, with the reason the page is
// given: the key is still there to be checked first.
TEST(PageMessage, RefusesCallFieldsOutOfForm) {
  struct Case {
    const char* origin;
    const char* query;
    const char* reason_prefix;
  };
  const char* dashboard = "https://vurn.example";
  const Case cases[] = {
      {dashboard, "ok=x1&err=2&kind=json", "invalid callback id"},
      {dashboard, "ok=1&err=2x&kind=json", "invalid error id"},
      {dashboard, "ok=-1&err=2&kind=json", "invalid callback id"},
      {dashboard, "ok=1&err=&kind=json", "invalid error id"},
      {dashboard, "ok=1&kind=json", "invalid error id"},
      {dashboard, "ok=1&err=99999999999999999999&kind=json", "invalid error id"},
      {"null", "ok=1&err=2&kind=json", "invalid origin: "},
      {"", "ok=1&err=2&kind=json", "invalid origin: "},
      {dashboard, "ok=1&err=2&kind=text", "unexpected content type"},
      {dashboard, "ok=1&err=2", "unexpected content type"},
      {dashboard, "ok=1&err=2&kind=json&blobs=x", "invalid blob reference"},
      {dashboard, "ok=1&err=2&kind=json&blobs=%7B%7D", "invalid blob reference"},
      {dashboard, "ok=1&err=2&kind=json&blobs=%5B%5B%22u%22%5D%5D", "invalid blob reference"},
      {dashboard, "ok=1&err=2&kind=json&blobs=%5B%5B%22u%22%2C1%5D%5D", "invalid blob reference"},
      // Raw bytes have no placeholders.
      {dashboard, "ok=1&err=2&kind=bytes&blobs=%5B%5B%22u%22%2C%22%22%5D%5D",
       "invalid blob reference"},
  };
  for (const auto& c : cases) {
    auto read = read_page_message(std::string(c.origin) + "\nt\nvurn-ipc://localhost/x?" + c.query +
                                  "&key=K\n{}");
    ASSERT_TRUE(read) << c.query;
    EXPECT_EQ(read->invoke_key, "K") << c.query;
    auto& call = std::get<Result<CallRequest>>(read->content);
    ASSERT_FALSE(call) << c.query;
    EXPECT_TRUE(call.error().starts_with(c.reason_prefix)) << c.query << ": " << call.error();
  }
}

TEST(PageMessage, RefusesMessagesOutOfForm) {
  for (std::string_view message : {
           "", "https://vurn.example",
           "https://vurn.example\nt\nvurn-ipc://localhost/x",            // no body line
           "https://vurn.example\nx\nvurn-ipc://localhost/x\n{}",        // unknown form
           "https://vurn.example\nb\nvurn-ipc://localhost/x\n\xc4\x80",  // not one byte
           "https://vurn.example\nb\nvurn-ipc://localhost/x\n\xff",      // not UTF-8
       }) {
    EXPECT_FALSE(read_page_message(std::string(message))) << message;
  }
}

}  // namespace
}  // namespace vurn::bridge
