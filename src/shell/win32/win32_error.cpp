/*
 * Turns Windows error codes and COM results into text through the core's formatter, and offers
 * them as a std::error_category with one shared instance.
 */
#include "shell/win32/win32_error.h"

#include <windows.h>

#include "support/os_error.h"

namespace vurn::shell::win32 {
namespace {

class WindowsCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "windows"; }
  std::string message(int code) const override { return system_error_message(code); }
};

}  // namespace

const std::error_category& windows_category() {
  static const WindowsCategory category;
  return category;
}

// The core describes and formats it, so the core's texts and these read alike.
std::string windows_error_text(unsigned long code) { return os_error_text(static_cast<int>(code)); }

std::string last_error_text() { return windows_error_text(GetLastError()); }

std::string hresult_text(long hresult) {
  // 0x80070005 has the Win32 facility and is shown as error 5; 0x80004005 has not and is passed on
  // whole.
  if (HRESULT_FACILITY(hresult) == FACILITY_WIN32)
    return windows_error_text(static_cast<unsigned long>(HRESULT_CODE(hresult)));
  return windows_error_text(static_cast<unsigned long>(hresult));
}

}  // namespace vurn::shell::win32
