/*
 * Lists the monitors by letting the system call back once for each and collecting position, size
 * and scale in a vector. The scale comes from a function looked up at run time, so the program
 * also starts where the system lacks it.
 */
#include "shell/win32/win32_monitors.h"

#include <windows.h>
#include <shellscalingapi.h>

#include "shell/win32/win32_dpi.h"

namespace vurn::shell::win32 {
namespace {

using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);

// In shcore.dll from Windows 8.1 on; without it every monitor has the
// standard 96 DPI.
GetDpiForMonitorFunction dpi_function() {
  static const GetDpiForMonitorFunction function = [] {
    HMODULE module = LoadLibraryW(L"shcore.dll");
    return module ? reinterpret_cast<GetDpiForMonitorFunction>(
                        reinterpret_cast<void*>(GetProcAddress(module, "GetDpiForMonitor")))
                  : nullptr;
  }();
  return function;
}

double scale_of(HMONITOR monitor) {
  auto get_dpi = dpi_function();
  UINT x = 0;
  UINT y = 0;
  if (!get_dpi || FAILED(get_dpi(monitor, MDT_EFFECTIVE_DPI, &x, &y)) || x == 0) return 1.0;
  // The cast keeps the fraction: 144 DPI gives 1.5, where integer division would give 1.
  return x / static_cast<double>(standard_dpi);
}

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // TRUE continues the enumeration, so a monitor that cannot be queried is left out and the rest
  // are still listed.
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const RECT& area = info.rcMonitor;
  reinterpret_cast<std::vector<Monitor>*>(data)->push_back(
      Monitor{{area.left, area.top},
              {static_cast<std::uint32_t>(area.right - area.left),
               static_cast<std::uint32_t>(area.bottom - area.top)},
              scale_of(monitor)});
  return TRUE;
}

}  // namespace

std::vector<Monitor> list_monitors() {
  std::vector<Monitor> monitors;
  // The callbacks run before this call returns, so passing the address of a local is valid.
  EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

}  // namespace vurn::shell::win32
