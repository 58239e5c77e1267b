// The user's default user-interface language, as the web view is told it.
#pragma once

#include <string>

namespace vurn::shell::win32 {

// A locale name such as "de-CH"; empty when the system names none.
std::wstring user_ui_locale_name();

}  // namespace vurn::shell::win32
