/*
 * Checks the JSON form of saved window geometry, first as plain text and then through a directory
 * on disk. The text tests share one known record and its exact serialized form, and many of the
 * rejected inputs are that good text with one field altered. A parse either yields the records or
 * fails as a whole with a fixed reason. The disk tests give each test its own directory and
 * compare raw bytes, so a load must treat an unusable file as no records and leave it in place.
 */
#include "state/window_state_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/fake_platform.h"
#include "support/text.h"

namespace vurn::state {
namespace {

namespace fs = std::filesystem;

// Positional values that have to pair up with the keys of maximized_file below, so a field
// inserted into GeometryRecord shifts everything after it.
constexpr GeometryRecord maximized_record{1000, 700, -8, -8, 120, 90, true, true, false, false};

// The raw string starts at the opening brace and stops at the closing one, so it has no newline at
// either end. Comparisons are exact, which makes the indentation and key order part of the format.
constexpr std::string_view maximized_file = R"({
  "main": {
    "width": 1000,
    "height": 700,
    "x": -8,
    "y": -8,
    "prev_x": 120,
    "prev_y": 90,
    "maximized": true,
    "visible": true,
    "decorated": false,
    "fullscreen": false
  }
})";

TEST(WindowStateFile, WritesTheFixedLayoutWithoutFinalNewline) {
  EXPECT_EQ(serialize_window_state({{"main", maximized_record}}), maximized_file);
}

TEST(WindowStateFile, SeparatesRecordsAndEscapesLabels) {
  GeometryRecords records{{"a\"b", default_record}, {"main", maximized_record}};
  std::string text = serialize_window_state(records);
  // Unescaped, the expected line is "a\"b": { in the file, with labels indented by two spaces and
  // fields by four.
  EXPECT_NE(text.find("  \"a\\\"b\": {\n    \"width\": 0,\n"), std::string::npos);
  EXPECT_NE(text.find("    \"fullscreen\": false\n  },\n  \"main\": {\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\n  }\n}"));
  EXPECT_EQ(parse_window_state(text), records);
}

TEST(WindowStateFile, EmptyCacheIsAnEmptyObject) {
  EXPECT_EQ(serialize_window_state({}), "{}");
  // The result must be a success holding no records, not an error.
  EXPECT_EQ(parse_window_state("{}"), GeometryRecords{});
}

TEST(WindowStateFile, RoundTripsTheExtremesOfEveryRange) {
  // Width and height take the two ends of the unsigned 32-bit range, and the positions alternate
  // between the two ends of the signed one. The lowest value is written as a subtraction because
  // 2147483648 does not fit in an int.
  GeometryRecord extremes{4294967295u, 0,     -2147483647 - 1, 2147483647, -2147483647 - 1,
                          2147483647,  false, false,           true,       true};
  GeometryRecords records{{"main", extremes}};
  EXPECT_EQ(parse_window_state(serialize_window_state(records)), records);
}

TEST(WindowStateFile, SkipsUnknownKeys) {
  std::string text(maximized_file);
  // Replacing zero characters inserts the extra keys just before the width. A fraction and an
  // array suit none of the known fields, so this also shows that values of unknown keys are not
  // type-checked.
  text.replace(text.find("\"width\""), 0, "\"opacity\": 0.5, \"tags\": [1], ");
  EXPECT_EQ(parse_window_state(text), (GeometryRecords{{"main", maximized_record}}));
}

// The file above with `key` set to `value`, or renamed away when `value` is
// empty.
std::string with_field(std::string_view key, std::string_view value) {
  std::string text(maximized_file);
  // The opening quote is part of the search, so looking for x does not stop inside prev_x. The key
  // has to be one that occurs in maximized_file.
  std::string entry = fill("\"{}\": ", {key});
  auto start = text.find(entry);
  // Stops at a comma or a newline, whichever comes first, because the last field has no comma. The
  // separator itself stays in the text.
  auto end = text.find_first_of(",\n", start);
  // The renamed entry keeps the JSON well formed and unknown keys are skipped, so the parser gets
  // as far as reporting the missing field.
  text.replace(start, end - start, value.empty() ? "\"unused\": 0" : entry + std::string(value));
  return text;
}

struct Rejected {
  // Becomes part of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  std::string name;
  std::string text;
  std::string reason;
};

class WindowStateFileRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(WindowStateFileRejects, TheWholeFile) {
  auto records = parse_window_state(GetParam().text);
  ASSERT_FALSE(records.has_value()) << GetParam().text;
  EXPECT_EQ(records.error(), GetParam().reason);
}

// The range cases sit one step outside: 4294967296 is one above the largest unsigned 32-bit value.
// 1000.0 is refused although it is a whole number, because the kind of JSON number counts. The
// truncated text ends right after the x key and its colon, 60 characters in. The last case splices
// a bad record in front of the good one by dropping the file's opening brace, and shows that one
// bad record discards the rest.
INSTANTIATE_TEST_SUITE_P(
    Files, WindowStateFileRejects,
    ::testing::Values(
        Rejected{"empty", "", "not valid JSON"},
        Rejected{"truncated", std::string(maximized_file.substr(0, 60)), "not valid JSON"},
        Rejected{"not_json", "window state", "not valid JSON"},
        Rejected{"array", "[]", "not a JSON object"},
        Rejected{"record_not_object", R"({"main": 5})", "a record is not an object"},
        Rejected{"missing_width", with_field("width", ""), "missing field `width`"},
        Rejected{"missing_prev_y", with_field("prev_y", ""), "missing field `prev_y`"},
        Rejected{"missing_fullscreen", with_field("fullscreen", ""), "missing field `fullscreen`"},
        Rejected{"width_negative", with_field("width", "-1"), "field `width` is out of range"},
        Rejected{"width_over_u32", with_field("width", "4294967296"),
                 "field `width` is out of range"},
        Rejected{"x_over_i32", with_field("x", "2147483648"), "field `x` is out of range"},
        Rejected{"y_under_i32", with_field("y", "-2147483649"), "field `y` is out of range"},
        Rejected{"width_float", with_field("width", "1000.0"), "field `width` is not an integer"},
        Rejected{"x_string", with_field("x", "\"12\""), "field `x` is not an integer"},
        Rejected{"height_bool", with_field("height", "true"), "field `height` is not an integer"},
        Rejected{"prev_x_null", with_field("prev_x", "null"), "field `prev_x` is not an integer"},
        Rejected{"maximized_number", with_field("maximized", "1"),
                 "field `maximized` is not a boolean"},
        Rejected{"visible_string", with_field("visible", "\"true\""),
                 "field `visible` is not a boolean"},
        Rejected{"second_record_bad",
                 std::string(R"({"other": {"width": 1}, )") + std::string(maximized_file.substr(1)),
                 "missing field `height`"}),
    [](const auto& info) { return info.param.name; });

class WindowStateFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and tests apart. Anything an interrupted
    // run left under the same name is cleared first.
    dir_ = fs::temp_directory_path() /
           ("vurn-window-state-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(std::string_view text) {
    fs::create_directories(dir_);
    // Binary mode keeps newlines as they are on every platform, so the bytes can be compared with
    // the literals.
    std::ofstream(dir_ / window_state_file_name, std::ios::binary) << text;
  }
  std::string read() {
    std::ifstream in(dir_ / window_state_file_name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir_;
};

TEST_F(WindowStateFileOnDisk, LoadsAValidFile) {
  write(maximized_file);
  EXPECT_EQ(load_window_state(dir_), (GeometryRecords{{"main", maximized_record}}));
}

TEST_F(WindowStateFileOnDisk, MissingOrUnusableFileGivesNoRecords) {
  // SetUp removed the directory, so this covers a missing folder as well as a missing file.
  EXPECT_TRUE(load_window_state(dir_).empty());
  write(with_field("prev_y", ""));
  EXPECT_TRUE(load_window_state(dir_).empty());
  // The bad file stays until the next save replaces it.
  EXPECT_EQ(read(), with_field("prev_y", ""));
}

TEST_F(WindowStateFileOnDisk, SaveCreatesTheDirectoryAndReplacesTheFile) {
  test::FakeSystem system;
  // Two levels are missing here, so the save has to create parents too.
  dir_ /= "nested/app.vurn.desktop";
  ASSERT_TRUE(save_window_state(system, dir_, {{"main", maximized_record}}));
  EXPECT_EQ(read(), maximized_file);
}

TEST_F(WindowStateFileOnDisk, SaveFailsWhenTheDirectoryCannotBeMade) {
  test::FakeSystem system;
  // Puts a regular file where the save needs a parent directory, so creating the directory cannot
  // succeed.
  write("{}");
  EXPECT_FALSE(save_window_state(system, dir_ / window_state_file_name / "sub", {}));
}

}  // namespace
}  // namespace vurn::state
