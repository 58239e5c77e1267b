/*
 * Checks the conversions between UTF-8 and UTF-16 in both directions. Well-formed text must
 * survive unchanged, and ill-formed input must turn into U+FFFD instead of failing or vanishing.
 */
#include <gtest/gtest.h>

#include "shell/win32/win32_text.h"
#include "support/utf8.h"

namespace {

using namespace std::string_literals;
using vurn::shell::win32::narrow;
using vurn::shell::win32::widen;

TEST(Win32Text, WellFormedTextRoundTrips) {
  const std::pair<std::string, std::wstring> cases[] = {
      {"", L""},
      {"plain", L"plain"},
      {"caf\xc3\xa9", L"caf\u00e9"},
      {"\xe2\x82\xac", L"\u20ac"},
      {"\xf0\x9f\x98\x80", L"\xD83D\xDE00"},  // outside the basic plane: a surrogate pair
      {"C:\\Users\\Zo\xc3\xab\\\xf0\x9f\x98\x80.txt", L"C:\\Users\\Zo\u00eb\\\xD83D\xDE00.txt"},
      {"a\0b"s, L"a\0b"s},
  };
  // The case with a NUL inside shows that the length of the string, not a terminator, decides
  // where the text ends.
  for (const auto& [utf8, utf16] : cases) {
    EXPECT_EQ(widen(utf8), utf16) << utf8;
    EXPECT_EQ(narrow(utf16), utf8) << utf8;
  }
}

TEST(Win32Text, IllFormedUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(widen("a\xffz"), L"a\uFFFDz");
  // A lead byte with nothing after it still yields a replacement at the very end of the text.
  EXPECT_EQ(widen("end\xc3"), L"end\uFFFD");
  // Overlong forms, encoded surrogates and values past U+10FFFF: however
  // many replacement characters the system makes, nothing else is let in.
  for (std::string bad : {"<\xc0\xaf>", "<\xed\xa0\x80>", "<\xf4\x90\x80\x80>", "<\x80\x80>"}) {
    std::wstring wide = widen(bad);
    // Two brackets and at least one replacement: bad bytes may not disappear, and the loop below
    // has something to check.
    ASSERT_GE(wide.size(), 3u) << bad;
    EXPECT_EQ(wide.front(), L'<');
    EXPECT_EQ(wide.back(), L'>');
    for (wchar_t c : wide.substr(1, wide.size() - 2)) EXPECT_EQ(c, L'\uFFFD') << bad;
  }
}

TEST(Win32Text, LoneSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(narrow(std::wstring(L"a\xD800z")), "a\xef\xbf\xbdz");
  EXPECT_EQ(narrow(std::wstring(L"\xDC00")), "\xef\xbf\xbd");
  // A low surrogate before a high one is no pair, so each is replaced by itself.
  EXPECT_EQ(narrow(std::wstring(L"\xDE00\xD83D")), "\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_TRUE(vurn::is_valid_utf8(narrow(std::wstring(L"x\xD800\xD800y"))));
}

TEST(Win32Text, LongTextConvertsWhole) {
  const std::string piece = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z";
  std::string text;
  for (int i = 0; i < 100000; ++i) text += piece;
  const std::wstring wide = widen(text);
  // A piece is 1 + 2 + 3 + 4 + 1 = 11 bytes but 1 + 1 + 1 + 2 + 1 = 6 UTF-16 units, the emoji
  // taking two.
  EXPECT_EQ(wide.size(), 100000u * 6);
  EXPECT_EQ(narrow(wide), text);
}

}  // namespace
