// The system's errors as the program shows them: "{} (os error {})" with the
// system's own description in the system's language. Every Windows error
// text of the backend comes from here.
#pragma once

#include <string>
#include <system_error>

namespace vurn::shell::win32 {

// Error codes of the Windows API (GetLastError), described by the system.
const std::error_category& windows_category();

// "{description} (os error {code})".
std::string windows_error_text(unsigned long code);
// The same for the calling thread's last error.
std::string last_error_text();
// A COM result: the Windows error it wraps, or the result itself.
std::string hresult_text(long hresult);

}  // namespace vurn::shell::win32
