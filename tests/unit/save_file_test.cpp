#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "commands/program_commands.h"
#include "commands/save_file.h"
#include "support/command_fixture.h"
#include "support/os_error.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using vurn::shell::FileLocation;
using vurn::test::Answer;

class SaveFile : public vurn::test::CommandFixture {
 protected:
  void SetUp() override {
    start([this](vurn::app::Application& app) {
      vurn::commands::add_program_commands(app.commands(), presenter(app));
    });
  }

  // Dispatches save_file as the bridge would.
  void save(json arguments) { route(call("save_file", std::move(arguments))); }

  // Answers the `index`-th dialog with `chosen`, or cancels it.
  void choose(std::optional<std::vector<FileLocation>> chosen, std::size_t index = 0) {
    ASSERT_TRUE(dialog_shown(index + 1));
    dialogs().file_completions.at(index)(std::move(chosen));
  }

  std::vector<FileLocation> local(std::string_view name) const {
    return {FileLocation{dir / name, ""}};
  }

  static json valid(json overrides = json::object()) {
    json arguments = {{"defaultName", "report.pdf"}, {"extension", "pdf"}, {"dataBase64", "aGk="}};
    arguments.update(overrides);
    return arguments;
  }

  std::string written(std::string_view name) const {
    return std::filesystem::exists(dir / name) ? vurn::test::read_file(dir / name) : "<none>";
  }

  vurn::test::TempDir dir;
};

TEST_F(SaveFile, WritesTheDecodedBytesToTheChosenPath) {
  save(valid());
  choose(local("report.pdf"));
  Answer answer = answer_of();
  EXPECT_TRUE(answer.success);
  EXPECT_EQ(answer.value, true);
  EXPECT_EQ(written("report.pdf"), "hi");
}

TEST_F(SaveFile, EmptyContentWritesAnEmptyFile) {
  save(valid({{"dataBase64", ""}}));
  choose(local("empty"));
  EXPECT_EQ(answer_of().value, true);
  EXPECT_EQ(written("empty"), "");
}

TEST_F(SaveFile, CancelAnswersFalseAndWritesNothing) {
  save(valid());
  choose(std::nullopt);
  EXPECT_EQ(answer_of().value, false);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(SaveFile, ADialogThatCannotBeShownAnswersFalse) {
  save(valid());
  ASSERT_TRUE(dialog_shown());
  dialogs().file_completions.clear();  // dropped unused
  Answer answer = answer_of();
  EXPECT_TRUE(answer.success);
  EXPECT_EQ(answer.value, false);
}

TEST_F(SaveFile, WriteFailureAnswersTheSystemText) {
#ifdef _WIN32
  constexpr int path_not_found = 3;  // ERROR_PATH_NOT_FOUND
#else
  constexpr int path_not_found = ENOENT;
#endif
  save(valid());
  choose(local("missing/x.pdf"));
  Answer answer = answer_of();
  EXPECT_FALSE(answer.success);
  EXPECT_EQ(answer.value, vurn::os_error_text(path_not_found));
}

TEST_F(SaveFile, ANonLocalLocationIsNotAPath) {
  save(valid());
  choose(std::vector<FileLocation>{{{}, "sftp://host/x.pdf"}});
  EXPECT_EQ(answer_of().value, "URL is not a valid path");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(SaveFile, ArgumentsAreTakenInOrderAndTheFirstFailureAnswers) {
  const std::string bytes_reason =
      "invalid args `defaultName` for command `save_file`: command save_file expected a value "
      "for key defaultName but the IPC call used a bytes payload";
  struct Case {
    vurn::bridge::Arguments arguments;
    std::string error;
  };
  const Case cases[] = {
      {json{{"extension", "pdf"}},
       "invalid args `defaultName` for command `save_file`: command save_file missing required "
       "key defaultName"},
      {json{{"default_name", "a"}, {"extension", "pdf"}, {"data_base64", ""}},
       "invalid args `defaultName` for command `save_file`: command save_file missing required "
       "key defaultName"},
      {json{{"defaultName", 5}, {"extension", 1}},
       "invalid args `defaultName` for command `save_file`: invalid type: integer `5`, expected "
       "a string"},
      {json{{"defaultName", "a"}, {"extension", nullptr}, {"dataBase64", "!"}},
       "invalid args `extension` for command `save_file`: invalid type: null, expected a string"},
      {json{{"defaultName", "a"}, {"extension", "pdf"}},
       "invalid args `dataBase64` for command `save_file`: command save_file missing required "
       "key dataBase64"},
      {json{{"defaultName", "a"}, {"extension", "pdf"}, {"dataBase64", json::array()}},
       "invalid args `dataBase64` for command `save_file`: invalid type: sequence, expected a "
       "string"},
      {json::array({"a"}),
       "invalid args `defaultName` for command `save_file`: command save_file missing required "
       "key defaultName"},
      {vurn::bridge::RawBytes{"abc"}, bytes_reason},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto c = call("save_file");
    c.arguments = cases[i].arguments;
    route(std::move(c));
    Answer answer = answer_of(i);
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.value, cases[i].error) << "case " << i;
  }
  EXPECT_TRUE(dialogs().file_dialogs.empty());
}

TEST_F(SaveFile, InvalidContentAnswersTheDecoderTextBeforeAnyDialog) {
  const std::pair<const char*, const char*> cases[] = {
      {"data:application/pdf;base64,aGk=", "Invalid symbol 58, offset 4."},
      {"aGVsbG8h\naGk=", "Invalid symbol 10, offset 8."},
      {"aGk=\n", "Invalid symbol 10, offset 4."},
      {"aGVsbG8h\r\naGk=", "Invalid symbol 13, offset 8."},
      {"aG", "Invalid padding"},
      {"aGVsb", "Invalid input length: 5"},
      {"QR==", "Invalid last symbol 82, offset 1."},
      {"a-k=", "Invalid symbol 45, offset 1."},
      {"a_k=", "Invalid symbol 95, offset 1."},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    save(valid({{"dataBase64", cases[i].first}}));
    Answer answer = answer_of(i);
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.value, cases[i].second) << cases[i].first;
  }
  platform->drain();
  EXPECT_TRUE(dialogs().file_dialogs.empty());
}

// A large file's dialog gets ready while the file is decoded; invalid
// content still shows none.
TEST_F(SaveFile, ALargeFilesDialogIsPreparedBeforeItIsDecoded) {
  const std::string large(8 << 20, 'A');
  save(valid({{"dataBase64", large}}));
  choose(local("large.bin"));
  EXPECT_TRUE(answer_of(0).success);
  EXPECT_EQ(std::filesystem::file_size(dir / "large.bin"), large.size() / 4 * 3);

  save(valid({{"dataBase64", large + "!==="}}));
  EXPECT_FALSE(answer_of(1).success);
  save(valid());  // a small one needs no head start
  choose(local("small.pdf"), 1);
  EXPECT_TRUE(answer_of(2).success);
  EXPECT_EQ(dialogs().file_dialog_steps,
            (std::vector<std::string>{"prepare", "show", "prepare", "show"}));
  // The dialog prepared is the one shown.
  EXPECT_EQ(dialogs().prepared_file_dialogs.at(0).suggested_name, "report.pdf");
  EXPECT_EQ(dialogs().prepared_file_dialogs.at(0).filters.at(0).extensions,
            dialogs().file_dialogs.at(0).filters.at(0).extensions);
}

// A large text the page sent apart reaches the command in the parts it came
// in, groups cut between them; it is decoded from them, straight into the
// file, and let go once written.
TEST_F(SaveFile, ATextSentApartIsDecodedFromItsParts) {
  EXPECT_TRUE(app->commands().takes_large_texts_in_parts("save_file"));
  const std::string mapped = "bG8gd29y";  // held by another owner, as a mapped file is
  auto owner = std::make_shared<int>();
  auto send = [&](std::string first, std::string last) {
    auto c = call("save_file", valid({{"dataBase64", ""}}));
    c.blobs.push_back({"/dataBase64", vurn::bridge::TextParts{
                                          std::move(first), {mapped, owner}, std::move(last)}});
    route(std::move(c));
  };

  send("aGVs", "bGQ=");  // "hel" "lo wor" "ld"
  choose(local("parts.txt"));
  EXPECT_EQ(answer_of(0).value, true);
  EXPECT_EQ(written("parts.txt"), "hello world");
  EXPECT_EQ(owner.use_count(), 1);

  // An error's offset counts from the start of the whole text.
  send("aGV", "bG\\=");
  EXPECT_EQ(answer_of(1).value, "Invalid symbol 92, offset 13.");
  EXPECT_EQ(dialogs().file_dialogs.size(), 1u);
}

TEST_F(SaveFile, TwoCallsInFlightAreAnsweredIndependently) {
  save(valid({{"dataBase64", "YQ=="}}));
  save(valid({{"dataBase64", "Yg=="}}));
  ASSERT_TRUE(dialog_shown(2));
  EXPECT_FALSE(has_answer(0));
  EXPECT_FALSE(has_answer(1));
  // Whichever dialog belongs to which call, each writes its own bytes.
  dialogs().file_completions.at(1)(local("second"));
  dialogs().file_completions.at(0)(std::nullopt);
  ASSERT_TRUE(run_until([&] { return has_answer(0) && has_answer(1); }));
  std::string second = written("second");
  EXPECT_TRUE(second == "a" || second == "b") << second;
  EXPECT_NE(answer_of(0).value, answer_of(1).value);
}

TEST(SaveFileDialog, OneFilterNamedAfterTheUpperCasedExtension) {
  struct Case {
    const char* extension;
    const char* label;
  };
#ifdef _WIN32
  // The system's case mapping is one character to one.
  const char* sharp_s_upper = "STRAßE";
#else
  const char* sharp_s_upper = "STRASSE";
#endif
  const Case cases[] = {{"pdf", "PDF"},
                        {"tar.gz", "TAR.GZ"},
                        {".csv", ".CSV"},
                        {"straße", sharp_s_upper},
                        {"ǆ", "Ǆ"}};
  for (const auto& c : cases) {
    auto request = vurn::commands::save_file_dialog_request("report", c.extension);
    EXPECT_EQ(request.kind, vurn::shell::FileDialogKind::save);
    EXPECT_EQ(request.suggested_name, "report");
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].name, c.label);
    EXPECT_EQ(request.filters[0].extensions, std::vector<std::string>{c.extension});
    EXPECT_EQ(request.default_extension, c.extension);
    EXPECT_FALSE(request.all_files_when_unfiltered);
    EXPECT_FALSE(request.title);
    EXPECT_FALSE(request.default_path);
    EXPECT_EQ(request.owner, nullptr);
  }
}

TEST(SaveFileDialog, NoExtensionOffersAllFilesAndAppendsNothing) {
  auto request = vurn::commands::save_file_dialog_request("", "");
  EXPECT_EQ(request.suggested_name, "");  // set, and empty
  EXPECT_TRUE(request.filters.empty());
  EXPECT_TRUE(request.all_files_when_unfiltered);
  EXPECT_FALSE(request.default_extension);
}

}  // namespace
