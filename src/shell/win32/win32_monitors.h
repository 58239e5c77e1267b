// The attached monitors, in physical pixels of the virtual screen.
#pragma once

#include <vector>

#include "shell/geometry.h"

namespace vurn::shell::win32 {

// Each monitor's full area and its scale (effective DPI / 96). The process
// must be aware of per-monitor DPI (the program's manifest says so) for the
// areas to be physical pixels.
std::vector<Monitor> list_monitors();

}  // namespace vurn::shell::win32
