// Shell-style glob patterns for window labels and the opener's URL
// allow-list: `*` matches any run of characters, '/' included (so `**` is
// the same as `*`), `?` one character, `[abc]`, `[a-z]` and `[!a-z]` one
// character of (or not of) a set. Matching is case-sensitive and covers the
// whole text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.h"

namespace vurn::policy {

class Glob {
 public:
  static Result<Glob> compile(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& pattern() const { return pattern_; }

 private:
  struct Token {
    enum class Kind { literal, any_char, any_run, set } kind;
    std::string literal;                                // UTF-8, for literal
    std::vector<std::pair<char32_t, char32_t>> ranges;  // for set
    bool negated = false;                               // for set
  };

  explicit Glob(std::string pattern) : pattern_(std::move(pattern)) {}
  bool in_set(const Token& token, char32_t c) const;

  std::string pattern_;
  std::vector<Token> tokens_;
};

}  // namespace vurn::policy
