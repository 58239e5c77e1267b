// The Unicode half of domain_to_ascii, from the platform's Unicode library:
// ICU on Linux, the system's IDN functions on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vurn::codec {

// UTS #46 ToASCII of UTF-8 `domain` with the options idna.h describes; none
// when the name is invalid or the library is unavailable.
std::optional<std::string> unicode_domain_to_ascii(std::string_view domain);

}  // namespace vurn::codec
