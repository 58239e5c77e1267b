// Unicode case mapping, independent of the user's locale.
#pragma once

#include <string>
#include <string_view>

namespace vurn {

// Full upper-case mapping of UTF-8 text ("pdf" gives "PDF", "ß" gives "SS").
// Ill-formed sequences come out as U+FFFD.
std::string to_upper(std::string_view utf8);

}  // namespace vurn
