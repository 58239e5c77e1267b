#include <gtest/gtest.h>

#include "codec/utf8.h"

namespace {

using vurn::codec::bytes_from_byte_string;
using vurn::codec::is_valid_utf8;
using vurn::codec::utf16_to_utf8;
using vurn::codec::utf8_to_utf16;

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
}

TEST(Utf8, ConvertsFromUtf16WithReplacementForUnpairedSurrogates) {
  for (const char* text : {"", "plain", "caf\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                           "\xef\xbf\xbf", "\xf4\x8f\xbf\xbf", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80"})
    EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(text)), text) << text;
  const std::u16string lone_high = u"a" + std::u16string(1, 0xD83D) + u"b";
  const std::u16string lone_low = std::u16string(1, 0xDE00) + u"c";
  const std::u16string high_at_end = u"d" + std::u16string(1, 0xD83D);
  EXPECT_EQ(utf16_to_utf8(lone_high), "a\xef\xbf\xbd" "b");
  EXPECT_EQ(utf16_to_utf8(lone_low), "\xef\xbf\xbd" "c");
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
