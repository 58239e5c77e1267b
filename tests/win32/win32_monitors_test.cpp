#include <gtest/gtest.h>

#include <algorithm>

#include "shell/win32/win32_monitors.h"

namespace {

TEST(Win32Monitors, EveryAttachedMonitorIsListedWithItsAreaAndScale) {
  auto monitors = vurn::shell::win32::list_monitors();
  ASSERT_FALSE(monitors.empty());
  for (const auto& monitor : monitors) {
    EXPECT_GT(monitor.size.width, 0u);
    EXPECT_GT(monitor.size.height, 0u);
    EXPECT_GE(monitor.scale_factor, 1.0);
  }
  // The primary monitor starts at the origin of the virtual screen.
  EXPECT_TRUE(std::any_of(monitors.begin(), monitors.end(), [](const auto& monitor) {
    return monitor.position.x == 0 && monitor.position.y == 0;
  }));
}

}  // namespace
