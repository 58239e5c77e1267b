// Per-monitor DPI on every Windows 10: the newer calls are looked up when
// first needed, so that the program also loads where they do not exist
// (before 1607 and 1703), where it then works at the system DPI.
#pragma once

#include <windows.h>

namespace vurn::shell::win32 {

inline constexpr UINT standard_dpi = 96;

// Makes the process per-monitor DPI aware (V2 where available). False when
// the system knows no such mode.
bool become_per_monitor_dpi_aware();

// The window's DPI, or the system's.
UINT dpi_of(HWND window);

// The outer rectangle of a window whose client area is `client`, for the
// given styles at `dpi`.
RECT outer_rect_for_client(RECT client, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace vurn::shell::win32
