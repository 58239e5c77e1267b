#include "shell/win32/win32_error.h"

#include <windows.h>

#include "shell/win32/win32_text.h"
#include "support/files.h"

namespace vurn::shell::win32 {
namespace {

// The system's message for `code`, without the line break it ends with.
std::string system_description(unsigned long code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || !buffer) return "Unknown error " + std::to_string(code);
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.remove_suffix(1);
  std::string description = narrow(text);
  LocalFree(buffer);
  return description;
}

class WindowsCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "windows"; }
  std::string message(int code) const override {
    return system_description(static_cast<unsigned long>(code));
  }
};

}  // namespace

const std::error_category& windows_category() {
  static const WindowsCategory category;
  return category;
}

std::string windows_error_text(unsigned long code) {
  // The core formats it, so the core's texts and these read alike.
  return os_error_text(std::error_code(static_cast<int>(code), windows_category()));
}

std::string last_error_text() { return windows_error_text(GetLastError()); }

std::string hresult_text(long hresult) {
  if (HRESULT_FACILITY(hresult) == FACILITY_WIN32)
    return windows_error_text(static_cast<unsigned long>(HRESULT_CODE(hresult)));
  return windows_error_text(static_cast<unsigned long>(hresult));
}

}  // namespace vurn::shell::win32
