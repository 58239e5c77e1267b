// Paths and UTF-8 text: the program's strings are UTF-8 on every system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vurn {

inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_of(const std::filesystem::path& path) {
  auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace vurn
