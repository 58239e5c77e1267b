#include <gtest/gtest.h>

#include <set>

#include "update/resource_table.h"

namespace {

using vurn::update::Resource;
using vurn::update::ResourceTable;

struct Note final : Resource {
  explicit Note(std::string t) : text(std::move(t)) {}
  std::string text;
};
struct Blob final : Resource {};

std::string invalid(std::uint32_t rid) {
  return "The resource id " + std::to_string(rid) + " is invalid.";
}

class ResourceTableTest : public testing::Test {
 protected:
  std::uint32_t add_note(std::string_view webview, std::string text) {
    return table.add(webview, std::make_shared<Note>(std::move(text)));
  }
  std::string error_of(std::string_view webview, std::uint32_t rid) const {
    auto found = table.get<Note>(webview, rid);
    return found ? "found " + (*found)->text : found.error();
  }

  ResourceTable table;
};

TEST_F(ResourceTableTest, HandlesAreDistinctAndNeverZero) {
  std::set<std::uint32_t> seen;
  for (int i = 0; i < 5; ++i) seen.insert(add_note(i % 2 ? "main" : "other", "n"));
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_FALSE(seen.contains(0));
}

TEST_F(ResourceTableTest, AHandleNamesOneThingOfOneKindInOneWebView) {
  auto note = add_note("main", "kept");
  auto blob = table.add("main", std::make_shared<Blob>());
  EXPECT_EQ(error_of("main", note), "found kept");
  EXPECT_EQ(error_of("main", blob), invalid(blob));
  EXPECT_EQ(error_of("other", note), invalid(note));
  EXPECT_EQ(error_of("main", 4000000000u), "The resource id 4000000000 is invalid.");
}

TEST_F(ResourceTableTest, ClosingForgetsTheHandleButNotWhatIsInUse) {
  auto note = add_note("main", "in use");
  auto held = table.get<Note>("main", note);
  table.close("main", note);
  EXPECT_EQ(error_of("main", note), invalid(note));
  EXPECT_EQ((*held)->text, "in use");
}

TEST_F(ResourceTableTest, AWebViewThatGoesTakesItsHandlesAlongAndTheEndTakesAll) {
  auto main_note = add_note("main", "m");
  auto other_note = add_note("other", "o");
  table.close_all("other");
  EXPECT_EQ(error_of("other", other_note), invalid(other_note));
  EXPECT_EQ(error_of("main", main_note), "found m");
  table.clear();
  EXPECT_EQ(error_of("main", main_note), invalid(main_note));
}

}  // namespace
