#include "policy/glob.h"

#include <algorithm>

#include "support/text.h"
#include "support/utf8.h"

namespace vurn::policy {
namespace {

struct CodePoint {
  char32_t value;
  std::size_t length;
};

// One character of UTF-8 text at `pos`. A byte that starts no well-formed
// sequence counts as a character of its own, so that matching never stops
// inside text it cannot read.
CodePoint next_code_point(std::string_view s, std::size_t pos) {
  auto step = next_utf8_step(s.substr(pos));
  if (!step.code_point) return {static_cast<unsigned char>(s[pos]), 1};
  return {*step.code_point, step.length};
}

}  // namespace

Result<Glob> Glob::compile(std::string_view pattern) {
  Glob glob{std::string(pattern)};
  auto& tokens = glob.tokens_;
  auto unclosed = [&] {
    return fail(fill("invalid glob pattern {}: unclosed character class", {pattern}));
  };
  for (std::size_t pos = 0; pos < pattern.size();) {
    char c = pattern[pos];
    if (c == '*') {
      if (tokens.empty() || tokens.back().kind != Token::Kind::any_run)
        tokens.push_back({Token::Kind::any_run, {}, {}, false});
      ++pos;
    } else if (c == '?') {
      tokens.push_back({Token::Kind::any_char, {}, {}, false});
      ++pos;
    } else if (c == '[') {
      Token set{Token::Kind::set, {}, {}, false};
      ++pos;
      if (pos < pattern.size() && pattern[pos] == '!') {
        set.negated = true;
        ++pos;
      }
      // A ']' first in the set is a member, not its end.
      bool first = true;
      for (;;) {
        if (pos >= pattern.size()) return unclosed();
        if (pattern[pos] == ']' && !first) break;
        first = false;
        auto low = next_code_point(pattern, pos);
        pos += low.length;
        char32_t high = low.value;
        if (pos + 1 < pattern.size() && pattern[pos] == '-' && pattern[pos + 1] != ']') {
          auto end = next_code_point(pattern, pos + 1);
          pos += 1 + end.length;
          high = end.value;
          if (high < low.value)
            return fail(fill("invalid glob pattern {}: reversed range", {pattern}));
        }
        set.ranges.emplace_back(low.value, high);
      }
      ++pos;
      tokens.push_back(std::move(set));
    } else {
      auto cp = next_code_point(pattern, pos);
      if (tokens.empty() || tokens.back().kind != Token::Kind::literal)
        tokens.push_back({Token::Kind::literal, {}, {}, false});
      tokens.back().literal.append(pattern.substr(pos, cp.length));
      pos += cp.length;
    }
  }
  return glob;
}

bool Glob::in_set(const Token& token, char32_t c) const {
  bool member = std::any_of(token.ranges.begin(), token.ranges.end(),
                            [c](const auto& r) { return c >= r.first && c <= r.second; });
  return member != token.negated;
}

// Greedy matching that falls back to the last `*`: every token between two
// stars has a fixed width, so the leftmost match after a star is the one
// to keep.
bool Glob::matches(std::string_view text) const {
  std::size_t t = 0, k = 0;
  std::size_t star = tokens_.size(), star_text = 0;
  while (t < text.size()) {
    if (k < tokens_.size()) {
      const Token& token = tokens_[k];
      if (token.kind == Token::Kind::any_run) {
        star = k++;
        star_text = t;
        continue;
      }
      if (token.kind == Token::Kind::literal && text.substr(t).starts_with(token.literal)) {
        t += token.literal.size();
        ++k;
        continue;
      }
      if (token.kind == Token::Kind::any_char) {
        t += next_code_point(text, t).length;
        ++k;
        continue;
      }
      if (token.kind == Token::Kind::set) {
        auto cp = next_code_point(text, t);
        if (in_set(token, cp.value)) {
          t += cp.length;
          ++k;
          continue;
        }
      }
    }
    if (star == tokens_.size()) return false;
    k = star + 1;
    star_text += next_code_point(text, star_text).length;
    t = star_text;
  }
  while (k < tokens_.size() && tokens_[k].kind == Token::Kind::any_run) ++k;
  return k == tokens_.size();
}

}  // namespace vurn::policy
