/*
 * Tests the four corners of a saved rectangle against each monitor and stops at the first hit;
 * without monitors the answer is false.
 */
#include "state/saved_placement.h"

#include <array>
#include <cstdint>

namespace vurn::state {
namespace {

struct Point {
  std::int64_t x;
  std::int64_t y;
};

bool contains(const shell::Monitor& monitor, Point p) {
  std::int64_t left = monitor.position.x;
  std::int64_t top = monitor.position.y;
  return left <= p.x && p.x < left + monitor.size.width && top <= p.y &&
         p.y < top + monitor.size.height;
}

}  // namespace

bool on_attached_monitor(const GeometryRecord& record, std::span<const shell::Monitor> monitors) {
  // 64-bit: a corner of a far-out rectangle may not fit 32 bits.
  std::int64_t left = record.x;
  std::int64_t top = record.y;
  // On a 1920 by 1080 monitor at 0, 0, a record at 1900, 100 passes by its top left corner even if
  // its right corners lie outside.
  std::int64_t right = left + record.width;
  std::int64_t bottom = top + record.height;
  const std::array<Point, 4> corners{{{left, top}, {right, top}, {left, bottom}, {right, bottom}}};
  for (const auto& monitor : monitors)
    for (const auto& corner : corners)
      if (contains(monitor, corner)) return true;
  return false;
}

}  // namespace vurn::state
