// The saved geometry of one window and the aspects of it that are tracked.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vurn::state {

// Which parts of a window's geometry are restored and saved, as bit flags.
enum class StateFlags : std::uint32_t {
  size = 1,
  position = 2,
  maximized = 4,
  visible = 8,
  decorations = 16,
  fullscreen = 32,
  all = 63,
};

constexpr StateFlags operator|(StateFlags a, StateFlags b) {
  return static_cast<StateFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

// True when `flags` has any of the bits of `wanted`.
constexpr bool has_any(StateFlags flags, StateFlags wanted) {
  return (static_cast<std::uint32_t>(flags) & static_cast<std::uint32_t>(wanted)) != 0;
}

// Sizes are inner (client-area) sizes, positions outer (frame included);
// all in physical pixels. Field order is the file's key order.
struct GeometryRecord {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  // `x`, `y` before the most recent recorded move: for a maximized window,
  // where it stood before it was maximized.
  std::int32_t prev_x = 0;
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;

  bool operator==(const GeometryRecord&) const = default;
};

// A record equal to this one carries no information and counts as none.
inline constexpr GeometryRecord default_record{};

// Records by window label.
using GeometryRecords = std::map<std::string, GeometryRecord, std::less<>>;

}  // namespace vurn::state
