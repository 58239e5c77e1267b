// UTF-8 (the program's text) to and from UTF-16 (the Windows API's text).
// Ill-formed input becomes U+FFFD; nothing here fails.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vurn::shell::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

inline std::string narrow_path(const std::filesystem::path& path) {
  return narrow(std::wstring_view(path.native()));
}

namespace detail {
// The system converts at most INT_MAX units per call; longer text goes in
// pieces of at most `piece` units that never split a character.
std::wstring widen_in_pieces(std::string_view utf8, std::size_t piece);
std::string narrow_in_pieces(std::wstring_view utf16, std::size_t piece);
}  // namespace detail

}  // namespace vurn::shell::win32
