// Whether international host names go through an IDNA implementation that
// follows UTS #46 as browsers do. Windows builds use the system's IDN
// functions; Wine's map some characters transitionally and skip the bidi and
// joiner checks, so tests of those details only hold on real Windows.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace vurn::test {

inline bool system_idna_follows_uts46() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return !(ntdll && GetProcAddress(ntdll, "wine_get_version"));
#else
  return true;
#endif
}

}  // namespace vurn::test
