/*
 * Checks the rule that decides whether a saved window geometry still lies on an attached monitor.
 * Each table row becomes one parameterised test, which turns the row into a GeometryRecord and
 * compares the verdict for a fixed pair of monitors. A separate test covers an empty monitor list.
 */
#include "state/saved_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace vurn::state {
namespace {

struct Placement {
  std::string name;
  std::int32_t x;
  std::int32_t y;
  std::uint32_t width;
  std::uint32_t height;
  bool on_monitor;
};

class SavedPlacement : public ::testing::TestWithParam<Placement> {};

// Two monitors side by side: 1920x1080 at the origin, 1280x1024 to its right.
const std::vector<shell::Monitor> monitors{{{0, 0}, {1920, 1080}, 1.0},
                                           {{1920, 0}, {1280, 1024}, 1.0}};

TEST_P(SavedPlacement, NeedsOneCornerOnAMonitor) {
  const auto& p = GetParam();
  GeometryRecord record{.width = p.width, .height = p.height, .x = p.x, .y = p.y};
  EXPECT_EQ(on_attached_monitor(record, monitors), p.on_monitor);
}

// The rows turn on two corners: x, y and x + width, y + height. bottom_right_only ends at -700 +
// 800 = 100 and -500 + 600 = 100, on the first monitor; right_edge_is_outside starts at 1920 +
// 1280 = 3200, the first x past the second. In far_out_no_overflow the sum is 6442450942, beyond
// 32 bits. Names become test name suffixes, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Corners, SavedPlacement,
    ::testing::Values(Placement{"inside", 100, 100, 800, 600, true},
                      Placement{"top_left_only", 3000, 900, 800, 600, true},
                      Placement{"bottom_right_only", -700, -500, 800, 600, true},
                      Placement{"on_second_monitor", 2000, 100, 800, 600, true},
                      Placement{"left_edge_is_inside", 0, 0, 10, 10, true},
                      Placement{"right_edge_is_outside", 3200, 0, 100, 100, false},
                      Placement{"bottom_edge_is_outside", 0, 1080, 1920, 100, false},
                      // Under the smaller monitor, right of the larger one.
                      Placement{"gap_below_second", 1920, 1024, 500, 40, false},
                      Placement{"left_of_everything", -900, 100, 800, 600, false},
                      // Covers a monitor without a corner on it: still off.
                      Placement{"spans_all_corners_outside", -10, -10, 4000, 2000, false},
                      Placement{"far_out_no_overflow", 2147483647, 2147483647, 4294967295u,
                                4294967295u, false}),
    [](const auto& info) { return info.param.name; });

TEST(SavedPlacementWithoutMonitors, IsNeverOnOne) {
  EXPECT_FALSE(on_attached_monitor(GeometryRecord{.width = 10, .height = 10}, {}));
}

}  // namespace
}  // namespace vurn::state
