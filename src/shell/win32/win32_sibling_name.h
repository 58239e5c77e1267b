// The name of the file that a replacement is written to before it is moved
// over the file it replaces: "<name>.<six letters or digits>". Text only:
// this header compiles on every system.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace vurn::shell::win32 {

inline constexpr std::size_t sibling_suffix_length = 6;

inline bool is_ascii_alnum(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

inline std::wstring sibling_name(std::wstring_view name, std::wstring_view suffix) {
  return std::wstring(name) + L"." + std::wstring(suffix);
}

// True for a name that sibling_name could have made for `name`. The file
// system compares names without case, and so does this.
inline bool is_sibling_name(std::wstring_view name, std::wstring_view candidate) {
  if (candidate.size() != name.size() + 1 + sibling_suffix_length) return false;
  auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
  if (!std::equal(name.begin(), name.end(), candidate.begin(),
                  [&](wchar_t a, wchar_t b) { return lower(a) == lower(b); }))
    return false;
  if (candidate[name.size()] != L'.') return false;
  auto suffix = candidate.substr(name.size() + 1);
  return std::all_of(suffix.begin(), suffix.end(), is_ascii_alnum);
}

}  // namespace vurn::shell::win32
