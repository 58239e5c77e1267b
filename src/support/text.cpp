/*
 * Substitutes text in a single forward pass that continues behind whatever was just inserted, so
 * an argument that itself contains "{}" comes out unchanged.
 */
#include "support/text.h"

namespace vurn {

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 32);
  auto next = args.begin();
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    std::size_t hole = pattern.find("{}", pos);
    if (hole == std::string_view::npos || next == args.end()) {
      out.append(pattern.substr(pos));
      break;
    }
    out.append(pattern.substr(pos, hole - pos));
    out.append(*next++);
    pos = hole + 2;
  }
  return out;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // `from` must not be empty: an empty one matches at every position, and the loop would not end.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace vurn
