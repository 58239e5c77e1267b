#include "shell/win32/win32_text.h"

#include <windows.h>

#include <climits>

namespace vurn::shell::win32 {
namespace {

// No flags: ill-formed sequences and lone surrogates become U+FFFD.
void append_wide(std::wstring& out, std::string_view utf8) {
  if (utf8.empty()) return;
  int length = static_cast<int>(utf8.size());
  int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (needed <= 0) return;
  std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(needed));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data() + at, needed);
}

void append_narrow(std::string& out, std::wstring_view utf16) {
  if (utf16.empty()) return;
  int length = static_cast<int>(utf16.size());
  int needed = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return;
  std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(needed));
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, out.data() + at, needed, nullptr, nullptr);
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where a piece may end: not inside a sequence of up to four bytes. Bytes
// that continue nothing are ill-formed anyway and may be cut anywhere.
std::size_t utf8_piece_end(std::string_view text, std::size_t limit) {
  if (limit >= text.size()) return text.size();
  std::size_t end = limit;
  for (int back = 0; back < 3 && end > 1 && is_continuation(text[end]); ++back) --end;
  return is_continuation(text[end]) ? limit : end;
}

std::size_t utf16_piece_end(std::wstring_view text, std::size_t limit) {
  if (limit >= text.size()) return text.size();
  bool high_surrogate = text[limit - 1] >= 0xD800 && text[limit - 1] <= 0xDBFF;
  return high_surrogate && limit > 1 ? limit - 1 : limit;
}

constexpr std::size_t system_limit = INT_MAX;

}  // namespace

namespace detail {

std::wstring widen_in_pieces(std::string_view utf8, std::size_t piece) {
  std::wstring out;
  while (!utf8.empty()) {
    std::size_t end = utf8_piece_end(utf8, piece);
    append_wide(out, utf8.substr(0, end));
    utf8.remove_prefix(end);
  }
  return out;
}

std::string narrow_in_pieces(std::wstring_view utf16, std::size_t piece) {
  std::string out;
  while (!utf16.empty()) {
    std::size_t end = utf16_piece_end(utf16, piece);
    append_narrow(out, utf16.substr(0, end));
    utf16.remove_prefix(end);
  }
  return out;
}

}  // namespace detail

std::wstring widen(std::string_view utf8) { return detail::widen_in_pieces(utf8, system_limit); }

std::string narrow(std::wstring_view utf16) {
  return detail::narrow_in_pieces(utf16, system_limit);
}

}  // namespace vurn::shell::win32
