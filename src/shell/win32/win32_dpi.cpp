/*
 * Looks up the newer DPI calls of user32.dll by name and falls back to older ones where they are
 * missing or fail. Each lookup runs once and its result, even null, is kept in a function-local
 * static.
 */
#include "shell/win32/win32_dpi.h"

namespace vurn::shell::win32 {
namespace {

template <typename Function>
Function user32_function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                : nullptr;
}

using SetContextFunction = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
using DpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

}  // namespace

bool become_per_monitor_dpi_aware() {
  static const auto set_context =
      user32_function<SetContextFunction>("SetProcessDpiAwarenessContext");
  if (!set_context) return false;
  // The second mode is tried only if the system refuses V2.
  return set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
         set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
}

UINT dpi_of(HWND window) {
  static const auto for_window = user32_function<DpiForWindowFunction>("GetDpiForWindow");
  if (for_window && window) {
    // Zero signals failure and falls through to the screen's DPI, then to 96.
    if (UINT dpi = for_window(window)) return dpi;
  }
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : standard_dpi;
}

RECT outer_rect_for_client(RECT client, DWORD style, DWORD ex_style, UINT dpi) {
  static const auto adjust = user32_function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  RECT rect = client;
  if (!adjust || !adjust(&rect, style, FALSE, ex_style, dpi)) {
    // Starts again from the client area, in case the failed call had already changed the
    // rectangle.
    rect = client;
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  }
  return rect;
}

}  // namespace vurn::shell::win32
