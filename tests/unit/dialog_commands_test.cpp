/*
 * Checks the dialog commands in two layers. The first tests call the option readers directly and
 * compare the requests or error texts they make from JSON arguments. The DialogCommands tests
 * route whole calls through an application with a DialogFacility, look at the dialogs recorded by
 * the fixture, and finish them by calling the stored completions by hand. The answer to a call is
 * then read by its index.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/dialog_facility.h"
#include "commands/file_dialog_options.h"
#include "commands/message_dialog_options.h"
#include "support/command_fixture.h"

namespace {

using nlohmann::json;
using vurn::shell::ButtonSet;
using vurn::shell::FileDialogKind;
using vurn::shell::FileLocation;
using vurn::shell::MessageAnswer;
using vurn::shell::MessageKind;

// Sets the command and its arguments alone, which is enough for the option readers; the other
// fields keep their defaults.
vurn::bridge::Call bare_call(std::string command, json arguments) {
  return vurn::bridge::Call{.command = std::move(command), .arguments = std::move(arguments)};
}

TEST(MessageDialog, KindIsComparedWithoutLetterCase) {
  // Letter case is folded but nothing is trimmed: "warning " with its trailing space is an unknown
  // kind and, like "fatal" and the empty text, falls back to info.
  const std::pair<const char*, MessageKind> cases[] = {
      {"error", MessageKind::error},     {"ERROR", MessageKind::error},
      {"Warning", MessageKind::warning}, {"wArNiNg", MessageKind::warning},
      {"info", MessageKind::info},       {"fatal", MessageKind::info},
      {"", MessageKind::info},           {"warning ", MessageKind::info},
  };
  for (const auto& [kind, expected] : cases)
    EXPECT_EQ(vurn::commands::message_kind(kind), expected) << kind;
}

TEST(MessageDialog, ButtonsAndTheAnswersTheyGive) {
  struct Case {
    json buttons;
    ButtonSet set;
    // Pairs of the button pressed and the label the page must get back for it.
    std::vector<std::pair<MessageAnswer, const char*>> answers;
  };
  // A plain name gives the standard labels. A custom form is an object with one key; it maps to
  // the same button set as its plain counterpart, and its labels are assigned in order, so the
  // second label of "OkCancelCustom" belongs to cancel.
  const Case cases[] = {
      {"Ok", ButtonSet::ok, {{MessageAnswer::ok, "Ok"}}},
      {"OkCancel",
       ButtonSet::ok_cancel,
       {{MessageAnswer::ok, "Ok"}, {MessageAnswer::cancel, "Cancel"}}},
      {"YesNo", ButtonSet::yes_no, {{MessageAnswer::yes, "Yes"}, {MessageAnswer::no, "No"}}},
      {"YesNoCancel",
       ButtonSet::yes_no_cancel,
       {{MessageAnswer::yes, "Yes"}, {MessageAnswer::no, "No"}, {MessageAnswer::cancel, "Cancel"}}},
      {{{"OkCustom", "Got it"}}, ButtonSet::ok, {{MessageAnswer::ok, "Got it"}}},
      {{{"OkCancelCustom", {"Send", "Keep"}}},
       ButtonSet::ok_cancel,
       {{MessageAnswer::ok, "Send"}, {MessageAnswer::cancel, "Keep"}}},
      {{{"YesNoCancelCustom", {"Save", "Discard", "Back"}}},
       ButtonSet::yes_no_cancel,
       {{MessageAnswer::yes, "Save"},
        {MessageAnswer::no, "Discard"},
        {MessageAnswer::cancel, "Back"}}},
  };
  for (const auto& c : cases) {
    auto buttons = vurn::commands::message_buttons(c.buttons);
    ASSERT_TRUE(buttons) << c.buttons << ": " << buttons.error();
    EXPECT_EQ(buttons->set, c.set) << c.buttons;
    for (const auto& [pressed, label] : c.answers)
      EXPECT_EQ(vurn::commands::answer_label(*buttons, pressed), label) << c.buttons;
  }
}

TEST(MessageDialog, MalformedButtonsAreRefused) {
  // Variant names are compared with their letter case, so "ok" is unknown. The objects fail for a
  // label of the wrong type, too few labels, two keys at once, and content given to a variant that
  // takes none.
  const json cases[] = {"ok",
                        "Custom",
                        3,
                        json::array(),
                        json{{"OkCustom", 1}},
                        json{{"OkCancelCustom", {"a"}}},
                        json{{"YesNoCancelCustom", {"a", "b"}}},
                        json{{"OkCustom", "a"}, {"YesNo", "b"}},
                        json{{"YesNo", "a"}}};
  for (const auto& c : cases) EXPECT_FALSE(vurn::commands::message_buttons(c)) << c;
  EXPECT_EQ(vurn::commands::message_buttons("ok").error(),
            "unknown variant `ok`, expected one of `Ok`, `OkCancel`, `YesNo`, `YesNoCancel`, "
            "`OkCustom`, `OkCancelCustom`, `YesNoCancelCustom`");
}

TEST(MessageDialog, RequestFromTheArguments) {
  // The unknown key "x" is ignored, and without "buttons" the dialog gets a single Ok button.
  auto request = vurn::commands::message_request(bare_call(
      "message", {{"message", "Saved"}, {"title", "Vurn"}, {"kind", "Warning"}, {"x", 1}}));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->message, "Saved");
  EXPECT_EQ(request->title, "Vurn");
  EXPECT_EQ(request->kind, MessageKind::warning);
  EXPECT_EQ(request->buttons.set, ButtonSet::ok);

  // A null for an optional key counts as if the key were left out, and an empty message is still a
  // message.
  auto plain = vurn::commands::message_request(
      bare_call("message", {{"message", ""}, {"title", nullptr}, {"buttons", nullptr}}));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->kind, MessageKind::info);

  // A missing key and a value of the wrong type give different texts, but both name the argument
  // and the command.
  EXPECT_EQ(vurn::commands::message_request(bare_call("message", json::object())).error(),
            "invalid args `message` for command `message`: command message missing required key "
            "message");
  EXPECT_EQ(
      vurn::commands::message_request(bare_call("message", {{"message", "a"}, {"buttons", 1}}))
          .error(),
      "invalid args `buttons` for command `message`: invalid type: integer `1`, expected string "
      "or map");
}

TEST(FileDialogOptions, OpenKindFollowsDirectoryAndMultiple) {
  struct Case {
    json options;
    FileDialogKind kind;
    bool multiple;
  };
  // The two flags choose among four kinds. A null flag reads as false, like one that is missing.
  const Case cases[] = {
      {json::object(), FileDialogKind::open_file, false},
      {{{"multiple", true}}, FileDialogKind::open_files, true},
      {{{"directory", true}}, FileDialogKind::open_folder, false},
      {{{"directory", true}, {"multiple", true}}, FileDialogKind::open_folders, true},
      {{{"directory", nullptr}, {"multiple", false}}, FileDialogKind::open_file, false},
  };
  for (const auto& c : cases) {
    auto open = vurn::commands::open_dialog_request(bare_call("open", {{"options", c.options}}));
    ASSERT_TRUE(open) << open.error();
    EXPECT_EQ(open->request.kind, c.kind) << c.options;
    // The flag is also kept beside the kind, since it decides whether the answer is a single path
    // or a list.
    EXPECT_EQ(open->multiple, c.multiple) << c.options;
  }
}

TEST(FileDialogOptions, TitleFiltersStartAndFolderCreation) {
  // One set of options serves both open and save. It includes keys such as "recursive" and
  // "pickerMode" that must be accepted without disturbing the rest.
  json options = {{"title", "Pick"},
                  {"filters",
                   {{{"name", "Images"}, {"extensions", {"png", "jpg"}}},
                    {{"name", "All"}, {"extensions", {"*"}}}}},
                  {"defaultPath", "/home/u/pictures"},
                  {"canCreateDirectories", false},
                  {"recursive", true},
                  {"pickerMode", "image"},
                  {"fileAccessMode", "scoped"}};
  auto open = vurn::commands::open_dialog_request(bare_call("open", {{"options", options}}));
  ASSERT_TRUE(open) << open.error();
  EXPECT_EQ(open->request.title, "Pick");
  ASSERT_EQ(open->request.filters.size(), 2u);
  EXPECT_EQ(open->request.filters[0].name, "Images");
  EXPECT_EQ(open->request.filters[0].extensions, (std::vector<std::string>{"png", "jpg"}));
  EXPECT_EQ(open->request.default_path, std::filesystem::path("/home/u/pictures"));
  EXPECT_EQ(open->request.can_create_directories, false);
  // Only the save request below gets a default extension from these filters.
  EXPECT_FALSE(open->request.default_extension);

  auto save = vurn::commands::save_dialog_request(bare_call("save", {{"options", options}}));
  ASSERT_TRUE(save) << save.error();
  EXPECT_EQ(save->kind, FileDialogKind::save);
  // Taken from the first extension of the first filter: "Images" lists "png" before "jpg".
  EXPECT_EQ(save->default_extension, "png");
  EXPECT_FALSE(save->all_files_when_unfiltered);

  // The options object itself has to be there, but it may be empty; with no filters there is no
  // extension to derive.
  auto bare = vurn::commands::save_dialog_request(bare_call("save", {{"options", json::object()}}));
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->title);
  EXPECT_TRUE(bare->filters.empty());
  EXPECT_FALSE(bare->default_extension);
}

TEST(FileDialogOptions, MalformedOptionsNameTheOptionsKey) {
  // Whatever is wrong inside the options, the text blames the argument "options" and not the inner
  // field. Keys like "pickerMode" and "fileAccessMode" are still checked for being strings.
  const std::pair<json, const char*> cases[] = {
      {json::object(),
       "invalid args `options` for command `open`: command open missing required key options"},
      {{{"options", nullptr}},
       "invalid args `options` for command `open`: invalid type: null, expected struct "
       "OpenDialogOptions"},
      {{{"options", {{"title", 1}}}},
       "invalid args `options` for command `open`: invalid type: integer `1`, expected a string"},
      {{{"options", {{"multiple", "yes"}}}},
       "invalid args `options` for command `open`: invalid type: string \"yes\", expected a "
       "boolean"},
      {{{"options", {{"filters", {{{"extensions", json::array()}}}}}}},
       "invalid args `options` for command `open`: missing field `name`"},
      {{{"options", {{"filters", {{{"name", "x"}, {"extensions", {1}}}}}}}},
       "invalid args `options` for command `open`: invalid type: integer `1`, expected a string"},
      {{{"options", {{"pickerMode", 3}}}},
       "invalid args `options` for command `open`: invalid type: integer `3`, expected a string"},
      {{{"options", {{"pickerMode", {{"kind", "image"}}}}}},
       "invalid args `options` for command `open`: invalid type: map, expected a string"},
      {{{"options", {{"fileAccessMode", true}}}},
       "invalid args `options` for command `open`: invalid type: boolean `true`, expected a "
       "string"},
      {{{"options", {{"fileAccessMode", {"scoped"}}}}},
       "invalid args `options` for command `open`: invalid type: sequence, expected a string"},
  };
  for (const auto& [arguments, error] : cases) {
    auto open = vurn::commands::open_dialog_request(bare_call("open", arguments));
    ASSERT_FALSE(open) << arguments;
    EXPECT_EQ(open.error(), error);
  }
}

class DialogCommands : public vurn::test::CommandFixture {
 protected:
  // The facility is added in the callback given to start, so it is in place before a test routes
  // its first call.
  void SetUp() override {
    start([this](vurn::app::Application& app) {
      app.add_facility(std::make_unique<vurn::commands::DialogFacility>(presenter(app)));
    });
  }

  // Puts the plugin prefix in front, so "open" is routed as "plugin:dialog|open" and reaches the
  // facility by its name.
  void invoke(std::string command, json arguments) {
    route(call("plugin:dialog|" + command, std::move(arguments)));
  }
};

TEST_F(DialogCommands, MessageIsModalToTheCallingWindowAndAnswersTheButton) {
  invoke("message",
         {{"message", "Delete?"}, {"buttons", {{"OkCancelCustom", {"Delete", "Keep"}}}}});
  ASSERT_TRUE(message_shown());
  EXPECT_EQ(dialogs().messages[0].owner, window.get());
  // The call stays open while the dialog is shown; the answer comes from the completion called
  // next.
  EXPECT_FALSE(has_answer());
  // Cancel picks the second custom label, so the page receives "Keep" and not the word "Cancel".
  dialogs().message_completions[0](MessageAnswer::cancel);
  EXPECT_EQ(answer_of().value, "Keep");
}

TEST_F(DialogCommands, AMessageThatCannotBeShownAnswersAsClosed) {
  invoke("message", {{"message", "?"}, {"buttons", "YesNo"}});
  ASSERT_TRUE(message_shown());
  // Destroys the completion without calling it, as happens when a dialog never opens. The call
  // must still be answered, and for Yes and No buttons a closed dialog counts as "No".
  dialogs().message_completions.clear();
  EXPECT_EQ(answer_of().value, "No");
}

TEST_F(DialogCommands, OpenAnswersNullAPathOrAList) {
  struct Case {
    json options;
    std::optional<std::vector<FileLocation>> chosen;
    json expected;
  };
  // The shape of the answer follows the request, not the number of files: with "multiple" even one
  // file comes as a list. Cancelling gives null in both modes, and a location without a path is
  // answered by its URI.
  const Case cases[] = {
      {json::object(), std::nullopt, nullptr},
      {json::object(), std::vector<FileLocation>{{"/a/x.txt", ""}}, "/a/x.txt"},
      {{{"multiple", true}}, std::vector<FileLocation>{{"/a/x.txt", ""}}, json{"/a/x.txt"}},
      {{{"multiple", true}},
       std::vector<FileLocation>{{"/a/x", ""}, {"/a/y", ""}},
       json{"/a/x", "/a/y"}},
      {{{"multiple", true}}, std::nullopt, nullptr},
      {json::object(), std::vector<FileLocation>{{{}, "sftp://h/x"}}, "sftp://h/x"},
  };
  // Dialogs, completions and answers pile up over the loop, so call i is found at index i once i +
  // 1 dialogs have been shown.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    invoke("open", {{"options", cases[i].options}});
    ASSERT_TRUE(dialog_shown(i + 1));
    EXPECT_EQ(dialogs().file_dialogs[i].owner, window.get());
    dialogs().file_completions[i](cases[i].chosen);
    auto answer = answer_of(i);
    // A cancelled dialog is a success with a null value, not an error.
    EXPECT_TRUE(answer.success);
    EXPECT_EQ(answer.value, cases[i].expected) << i;
  }
}

TEST_F(DialogCommands, SaveAnswersNullWhenCancelled) {
  invoke("save", {{"options", {{"title", "Export"}}}});
  ASSERT_TRUE(dialog_shown());
  EXPECT_EQ(dialogs().file_dialogs[0].title, "Export");
  dialogs().file_completions[0](std::nullopt);
  // Null tells the page that no file was chosen.
  EXPECT_EQ(answer_of().value, nullptr);
}

TEST_F(DialogCommands, BadArgumentsAnswerWithoutADialog) {
  invoke("open", json::object());
  // The refusal arrives although no completion was ever called.
  EXPECT_FALSE(answer_of().success);
  // Lets the platform's waiting tasks run first, so that a dialog still on its way would be in the
  // list.
  platform->drain();
  EXPECT_TRUE(dialogs().file_dialogs.empty());
}

TEST_F(DialogCommands, UnknownCommandsAreNotFound) {
  // The facility is found but has no such command, so the error names the bare command without its
  // plugin prefix.
  invoke("confirm", {{"message", "?"}});
  EXPECT_EQ(answer_of().value, "Command confirm not found");
}

}  // namespace
