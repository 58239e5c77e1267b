#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/utf8.h"

namespace {

using vurn::bytes_from_byte_string;
using vurn::is_valid_utf8;
using vurn::to_well_formed_utf8;
using vurn::utf16_to_utf8;
using vurn::utf8_to_utf16;

TEST(Utf8, AcceptsWellFormedTextOnly) {
  for (const char* good : {"", "plain", "caf\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                           "\xef\xbf\xbf", "\xf4\x8f\xbf\xbf"})
    EXPECT_TRUE(is_valid_utf8(good)) << good;
  for (const char* bad : {"\xff", "\xc3", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80",
                          "\xf4\x90\x80\x80", "\x80", "a\xe2\x82"})
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
}

TEST(Utf8, ConvertsToUtf16WithReplacementForIllFormedBytes) {
  EXPECT_EQ(utf8_to_utf16("C:\\Caf\xc3\xa9 \xf0\x9f\x98\x80"), u"C:\\Caf\u00e9 \U0001F600");
  EXPECT_EQ(utf8_to_utf16("a\xffz"), u"a\uFFFDz");
  // Byte by byte: a truncated sequence gives one U+FFFD for each of its bytes.
  EXPECT_EQ(utf8_to_utf16("a\xe2\x82z"), u"a\uFFFD\uFFFDz");
  EXPECT_EQ(utf8_to_utf16("\xe0\x80\xaf"), u"\uFFFD\uFFFD\uFFFD");
}

TEST(Utf8, MakesTextWellFormedOneReplacementPerLongestBrokenPrefix) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
      {"a\xe2\x82z", "a\xef\xbf\xbdz"},                          // truncated: one replacement
      {"\xf0\x9f\x98", "\xef\xbf\xbd"},                          // truncated at the end
      {"\xe0\x80\xaf", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // overlong: each byte
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate: each byte
      {"\xc0\xaf\xff", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xf4\x8f\xbf\xbf\xf4\x90", "\xf4\x8f\xbf\xbf\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const auto& [text, well_formed] : cases) {
    EXPECT_EQ(to_well_formed_utf8(text), well_formed) << text;
    EXPECT_TRUE(is_valid_utf8(to_well_formed_utf8(text))) << text;
  }
}

TEST(Utf8, ConvertsFromUtf16WithReplacementForUnpairedSurrogates) {
  for (const char* text : {"", "plain", "caf\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                           "\xef\xbf\xbf", "\xf4\x8f\xbf\xbf", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80"})
    EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(text)), text) << text;
  const std::u16string lone_high = u"a" + std::u16string(1, 0xD83D) + u"b";
  const std::u16string lone_low = std::u16string(1, 0xDE00) + u"c";
  const std::u16string high_at_end = u"d" + std::u16string(1, 0xD83D);
  EXPECT_EQ(utf16_to_utf8(lone_high),
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(utf16_to_utf8(lone_low),
            "\xef\xbf\xbd"
            "c");
  EXPECT_EQ(utf16_to_utf8(high_at_end), "d\xef\xbf\xbd");
}

TEST(Utf8, ReadsBytesBackFromTextOfOneCharacterPerByte) {
  EXPECT_EQ(bytes_from_byte_string(""), "");
  EXPECT_EQ(bytes_from_byte_string(std::string("\0a\x7f\xc2\x80\xc3\xbf", 7)),
            std::string("\0a\x7f\x80\xff", 5));
  // A character above U+00FF, or text that is not UTF-8, is not a byte string.
  for (const char* bad : {"\xc4\x80", "\xe2\x82\xac", "\xff", "a\xc3"})
    EXPECT_EQ(bytes_from_byte_string(bad), std::nullopt) << bad;
}

}  // namespace
