// UTF-8 (the program's text) to and from UTF-16 (the Windows API's text).
// Ill-formed input becomes U+FFFD; nothing here fails.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vurn::shell::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

inline std::string narrow_path(const std::filesystem::path& path) {
  return narrow(std::wstring_view(path.native()));
}

}  // namespace vurn::shell::win32
