/*
 * Compiles glob patterns and checks them against a table of texts, then checks patterns that must
 * be refused. The pattern has to cover the whole text and case counts. Text is compared by
 * character rather than by byte, with a rule for bytes that are not UTF-8.
 */
#include <gtest/gtest.h>

#include "policy/glob.h"

namespace {

using vurn::policy::Glob;

// The loop unpacks these fields by position, so their order must match the names used there.
struct Case {
  const char* pattern;
  const char* text;
  bool matches;
};

// The cases with several stars need backtracking: for "*ab" against "aab" the star must take just
// the first "a". A class must consume one character, so "w[!a-c]x" does not match "wx". A "]"
// right after "[" or "[!" is an ordinary member.
TEST(Glob, MatchesLikeAShellWithStarsCrossingSlashes) {
  for (auto [pattern, text, expected] : {
           Case{"main", "main", true},
           Case{"main", "Main", false},
           Case{"main", "main2", false},
           Case{"main", "mai", false},
           Case{"main", "", false},
           Case{"", "", true},
           Case{"", "x", false},
           Case{"*", "", true},
           Case{"*", "any/thing", true},
           Case{"https://*", "https://evil.test/a/b?c#d", true},
           Case{"https://*", "https://", true},
           Case{"https://*", "HTTPS://x", false},
           Case{"https://*", "https:/x", false},
           Case{"https://*", " https://x", false},
           Case{"http://*", "https://x", false},
           Case{"mailto:*", "mailto:", true},
           Case{"mailto:*", "mailto", false},
           Case{"tel:*", "tel:+1 555", true},
           Case{"a**b", "a/x/y/b", true},
           Case{"a*b*c", "abbbc", true},
           Case{"a*b*c", "acb", false},
           Case{"*ab", "aab", true},
           Case{"*a*a*a", "aaaa", true},
           Case{"*a*a*a", "aa", false},
           Case{"ma?n", "main", true},
           Case{"ma?n", "man", false},
           Case{"?", "\xC3\xA9", true},  // one character, two bytes
           Case{"??", "\xC3\xA9", false},
           // Each byte of text that is not UTF-8 is a character of its own.
           Case{"?", "\xFF", true},
           Case{"a??b",
                "a\xE2\x82"
                "b",
                true},
           Case{"??", "\xC0\xAF", true},
           Case{"w[abc]", "wb", true},
           Case{"w[abc]", "wd", false},
           Case{"w[a-c]x", "wbx", true},
           Case{"w[!a-c]x", "wbx", false},
           Case{"w[!a-c]x", "wdx", true},
           Case{"w[!a-c]x", "wx", false},
           Case{"[]]", "]", true},
           Case{"[!]]", "]", false},
           Case{"[a-]", "-", true},
           Case{"[*]", "*", true},
           Case{"[*]", "x", false},
           Case{"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
       }) {
    auto glob = Glob::compile(pattern);
    // A pattern that does not compile ends the test here, because there is no glob to match with.
    // A wrong match is only noted and the table goes on.
    ASSERT_TRUE(glob) << pattern << ": " << glob.error();
    EXPECT_EQ(glob->matches(text), expected) << pattern << " vs " << text;
  }
}

TEST(Glob, UnclosedOrReversedClassesDoNotCompile) {
  // In "[]" the bracket counts as a member, so the class is never closed. The range in "[z-a]"
  // runs backwards.
  for (const char* pattern : {"[", "[abc", "w[!", "[]", "[z-a]"})
    EXPECT_FALSE(Glob::compile(pattern)) << pattern;
  EXPECT_EQ(Glob::compile("[ab").error(), "invalid glob pattern [ab: unclosed character class");
}

}  // namespace
