// Filling the "{}" placeholders of the program's fixed texts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vurn {

// Replaces each "{}" in `pattern`, left to right, with the next argument.
// Surplus placeholders stay as they are; surplus arguments are ignored.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args);

// Replaces every occurrence of `from`, left to right; replaced text is not
// searched again.
void replace_all(std::string& text, std::string_view from, std::string_view to);

}  // namespace vurn
