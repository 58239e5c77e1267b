/*
 * Turns the user's interface language into a locale name.
 */
#include "shell/win32/win32_ui_language.h"

#include <windows.h>

namespace vurn::shell::win32 {

std::wstring user_ui_locale_name() {
  LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  int length = LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0);
  // The length counts the terminating null: "de-CH" gives 6.
  return length > 1 ? std::wstring(name, length - 1) : std::wstring();
}

}  // namespace vurn::shell::win32
