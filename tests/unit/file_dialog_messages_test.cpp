/*
 * Checks the JSON messages that carry a file dialog's request one way and its answer back. The
 * round-trip tests encode a value, strip the final newline, decode the rest and compare it with
 * what was sent. The remaining tests mostly feed hand-written text to the decoders and check which
 * input is refused and with what error. Paths travel as percent-escaped text, since their bytes
 * need not be UTF-8, and that escaping has its own test.
 */
#include "shell/gtk/file_dialog_messages.h"

#include <gtest/gtest.h>

namespace {

using vurn::shell::FileDialogKind;
using vurn::shell::FileDialogRequest;
using vurn::shell::FileLocation;
using vurn::shell::gtk::decode_file_dialog_answer;
using vurn::shell::gtk::decode_file_dialog_request;
using vurn::shell::gtk::decode_path_text;
using vurn::shell::gtk::encode_file_dialog_answer;
using vurn::shell::gtk::encode_file_dialog_request;
using vurn::shell::gtk::encode_path_text;

// Sets each field that expect_same compares. A field added to the request belongs in both
// functions, or losing it on the way would go unnoticed.
FileDialogRequest full_request() {
  FileDialogRequest request;
  request.kind = FileDialogKind::save;
  request.title = "Export \"report\" – é";
  request.filters = {{"CSV", {"csv"}}, {"Text", {"txt", "log"}}};
  request.all_files_when_unfiltered = true;
  // The bytes E9 and E0 are not valid UTF-8 here, and the percent sign and newline would clash
  // with the escaping and the line framing. The path has to come back byte for byte.
  request.default_path = std::string("/home/u/d\xE9j\xE0 vu/%x\n.csv");  // Latin-1 bytes
  request.suggested_name = "table";
  request.default_extension = "csv";
  request.can_create_directories = false;
  request.confirm_overwrite = false;
  return request;
}

void expect_same(const FileDialogRequest& a, const FileDialogRequest& b) {
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.title, b.title);
  // ASSERT returns from this helper before the loop could index past the end of b.filters. It does
  // not stop the calling test, which goes on after the failure.
  ASSERT_EQ(a.filters.size(), b.filters.size());
  for (std::size_t i = 0; i < a.filters.size(); ++i) {
    EXPECT_EQ(a.filters[i].name, b.filters[i].name);
    EXPECT_EQ(a.filters[i].extensions, b.filters[i].extensions);
  }
  EXPECT_EQ(a.all_files_when_unfiltered, b.all_files_when_unfiltered);
  EXPECT_EQ(a.default_path, b.default_path);
  EXPECT_EQ(a.suggested_name, b.suggested_name);
  EXPECT_EQ(a.default_extension, b.default_extension);
  EXPECT_EQ(a.can_create_directories, b.can_create_directories);
  EXPECT_EQ(a.confirm_overwrite, b.confirm_overwrite);
}

TEST(FileDialogMessages, ARequestArrivesAsItWasSent) {
  std::vector<FileDialogRequest> requests{full_request()};
  for (auto kind :
       {FileDialogKind::open_file, FileDialogKind::open_files, FileDialogKind::open_folder,
        FileDialogKind::open_folders, FileDialogKind::save}) {
    // Only the kind is set on the new element, so these five requests also show that default
    // values survive the trip.
    requests.emplace_back().kind = kind;
  }
  for (const auto& sent : requests) {
    auto line = encode_file_dialog_request(sent);
    ASSERT_TRUE(line) << line.error();
    // The first newline must also be the last character. A raw newline from the path in
    // full_request would be found earlier and fail here.
    ASSERT_EQ(line->find('\n'), line->size() - 1) << "one line";
    auto received = decode_file_dialog_request(line->substr(0, line->size() - 1));
    ASSERT_TRUE(received) << received.error();
    expect_same(*received, sent);
  }
}

TEST(FileDialogMessages, AbsentFieldsTakeTheRequestDefaults) {
  // A null title and a missing field both end up as the default. The kind has no such fallback:
  // the malformed cases below include an empty object.
  auto request = decode_file_dialog_request(R"({"kind": "save", "title": null})");
  ASSERT_TRUE(request);
  expect_same(*request, [] {
    FileDialogRequest r;
    r.kind = FileDialogKind::save;
    return r;
  }());
}

// Space and tilde, the two ends of printable ASCII, stay as they are. The percent sign is
// printable but still escaped, so "100%" becomes "100%25" and decoding is unambiguous. The case
// with a NUL byte passes its length of 4, because a plain C string would end at once.
TEST(FileDialogMessages, PathTextEscapesAllButPrintableAscii) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/a b/x~.txt", "/home/a b/x~.txt"},
      {"100%", "100%25"},
      {"\xC3\xA9", "%C3%A9"},
      {std::string("\x00\x1F\x7F\xFF", 4), "%00%1F%7F%FF"},
      {"", ""},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(encode_path_text(bytes), text);
    EXPECT_EQ(decode_path_text(text), bytes);
  }
  // The encoder writes upper-case hex digits, but the decoder takes lower case too, so this form
  // cannot be part of the round trip above.
  EXPECT_EQ(decode_path_text("%c3%a9"), "\xC3\xA9");
  // A percent sign needs two hex digits after it: "%4" ends too early and "%G0" has a wrong digit.
  // Decoding then gives no value at all rather than a partial path.
  for (const char* bad : {"%", "%4", "a%G0", "%zz", "end%"})
    EXPECT_EQ(decode_path_text(bad), std::nullopt) << bad;
}

// Covers broken JSON, a wrong top-level type, a missing or unknown kind, fields of the wrong type
// and a bad path escape. A filter without extensions is refused, although a missing top-level
// field such as the title is allowed.
TEST(FileDialogMessages, AMalformedRequestIsRefusedWithOneText) {
  const char* cases[] = {
      "",
      "not json",
      R"(["kind", "save"])",
      R"({})",
      R"({"kind": "print"})",
      R"({"kind": 3})",
      R"({"kind": "save", "title": 3})",
      R"({"kind": "save", "filters": {}})",
      R"({"kind": "save", "filters": [{"name": "A"}]})",
      R"({"kind": "save", "filters": [{"name": "A", "extensions": ["a", 1]}]})",
      R"({"kind": "save", "confirm_overwrite": "yes"})",
      R"({"kind": "save", "default_path": "/tmp/%Z1"})",
  };
  for (const char* line : cases) {
    auto request = decode_file_dialog_request(line);
    ASSERT_FALSE(request) << line;
    EXPECT_EQ(request.error(), "the file dialog request is not valid") << line;
  }
}

TEST(FileDialogMessages, TextThatIsNotUtf8IsAnErrorNotAnException) {
  FileDialogRequest request;
  // A lone E9 byte is Latin-1, not UTF-8. The title is sent as plain JSON text without percent
  // escapes, so such a byte is refused here while the same byte in default_path goes through.
  request.title = "caf\xE9";
  auto line = encode_file_dialog_request(request);
  ASSERT_FALSE(line);
  EXPECT_EQ(line.error(), "the file dialog request has text that is not UTF-8");
}

// No list, an empty list and a filled list are three different answers and must stay distinct.
// Each location holds either a path or a url, and the url's own "%20" must come back unchanged.
TEST(FileDialogMessages, AnAnswerArrivesAsItWasSent) {
  FileLocation local{std::string("/tmp/na\xEFve %.bin"), {}};
  FileLocation remote{{}, "sftp://host/a%20b"};
  using Chosen = std::optional<std::vector<FileLocation>>;
  for (const Chosen& chosen :
       {Chosen(), Chosen(std::vector<FileLocation>{}), Chosen({local}), Chosen({local, remote})}) {
    auto line = encode_file_dialog_answer(chosen);
    ASSERT_EQ(line.find('\n'), line.size() - 1);
    auto received = decode_file_dialog_answer(line.substr(0, line.size() - 1));
    ASSERT_TRUE(received) << received.error();
    // The outer result says whether decoding worked, the optional inside it whether there is a
    // list. Both have to be checked before the list is read.
    ASSERT_EQ(received->has_value(), chosen.has_value());
    if (!chosen) continue;
    ASSERT_EQ((*received)->size(), chosen->size());
    for (std::size_t i = 0; i < chosen->size(); ++i) {
      EXPECT_EQ((**received)[i].path, (*chosen)[i].path);
      EXPECT_EQ((**received)[i].url, (*chosen)[i].url);
    }
  }
  EXPECT_EQ(encode_file_dialog_answer(std::nullopt), "{\"chosen\":null}\n");
}

// The "chosen" key must be present even though its value may be null. An empty path, a location
// with neither path nor url, and one with both are refused.
TEST(FileDialogMessages, AMalformedAnswerIsRefusedWithOneText) {
  const char* cases[] = {
      "",
      "{}",
      R"({"chosen": "/tmp/x"})",
      R"({"chosen": [{}]})",
      R"({"chosen": [{"path": 1}]})",
      R"({"chosen": [{"path": ""}]})",
      R"({"chosen": [{"path": "/a", "url": "file:///a"}]})",
      R"({"chosen": [{"path": "/a%"}]})",
      R"({"chosen": [{"file": "/a"}]})",
  };
  for (const char* line : cases) {
    auto answer = decode_file_dialog_answer(line);
    ASSERT_FALSE(answer) << line;
    EXPECT_EQ(answer.error(), "the file dialog answer is not valid") << line;
  }
}

// Nesting is bounded where the text is read, like every JSON from outside.
TEST(FileDialogMessages, DeeplyNestedMessagesAreRefusedWithTheirOrdinaryText) {
  // The brackets are balanced, so the text is well-formed apart from its depth. Parsing that
  // recursed once per level could run out of stack, which would end the whole test program instead
  // of returning an error.
  for (std::size_t levels : {std::size_t{60'000}, std::size_t{1'000'000}}) {
    std::string deep = std::string(levels, '[') + std::string(levels, ']');
    auto answer = decode_file_dialog_answer(R"({"chosen":)" + deep + "}");
    ASSERT_FALSE(answer) << levels;
    EXPECT_EQ(answer.error(), "the file dialog answer is not valid");
    EXPECT_FALSE(decode_file_dialog_request(R"({"kind":"save","title":)" + deep + "}")) << levels;
  }
}

}  // namespace
