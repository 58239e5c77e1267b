// The geometry file as read at start: parsed, written back, and its records
// restored onto windows and read back for saving, as the geometry facility
// does with whatever the file holds.
#include "state/geometry_tracker.h"
#include "state/window_state_file.h"
#include "support.h"
#include "support/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vurn;
  auto records = state::parse_window_state(fuzz::as_text(data, size));
  if (!records) return 0;

  auto text = state::serialize_window_state(*records);
  auto again = state::parse_window_state(text);
  fuzz::require(again.has_value() && *again == *records, "written records parse to themselves");

  const shell::Monitor monitors[] = {
      {{0, 0}, {1920, 1080}, 1.0},
      {{1920, -200}, {2560, 1440}, 1.5},
  };
  state::GeometryTracker tracker;
  tracker.load(*records);
  std::vector<std::shared_ptr<shell::Window>> live;
  for (const auto& [label, record] : *records) {
    if (live.size() == 4) break;
    auto window = std::make_shared<test::FakeWindow>(label);
    tracker.window_created(*window, monitors);
    live.push_back(window);
  }
  auto saved = tracker.records_for_save(live);
  fuzz::require(saved.has_value(), "records of live windows can be read back");
  (void)state::serialize_window_state(*saved);
  return 0;
}
