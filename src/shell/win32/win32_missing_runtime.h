// The error dialog shown when the web view runtime is not available to the
// current user.
#pragma once

namespace vurn::shell::win32 {

// Modal; returns once the user closed it. The download link opens in the
// default browser.
void show_missing_runtime_dialog();

}  // namespace vurn::shell::win32
