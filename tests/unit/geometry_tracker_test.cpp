/*
 * Drives the geometry tracker with a fake window and checks the record kept under the label "main"
 * as well as the setters called on the window. Restoring takes a loaded record to the window when
 * it is created, so load has to come before window_created. Moves, resizes and close requests take
 * data the other way, from the window into the record. Saving reads the live windows once more and
 * hands back the records. The fake can fail one named operation, which shows how far each path
 * gets before it stops.
 */
#include "state/geometry_tracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/fake_platform.h"

namespace vurn::state {
namespace {

using test::FakeWindow;
using ::testing::ElementsAre;

// Covers x from 0 to 1920 and y from 0 to 1080 at scale 1.0. Whether a stored position is still on
// a monitor is judged against this.
const std::vector<shell::Monitor> one_monitor{{{0, 0}, {1920, 1080}, 1.0}};

// The values are, in order, width, height, x, y, previous x, previous y, maximized, visible,
// decorated and fullscreen. The initializers further down rely on the same order.
constexpr GeometryRecord normal_record{1000, 700, 100, 80, 60, 50, false, true, true, false};

// Takes the record by value, so the change is made to a copy and the shared constants stay as they
// are.
GeometryRecord with(GeometryRecord record, auto change) {
  change(record);
  return record;
}

class GeometryTrackerTest : public ::testing::Test {
 protected:
  // The start position differs from both positions in normal_record, so a test can tell a restored
  // position from one that was left alone.
  GeometryTrackerTest() { window.position = {40, 30}; }
  // Looks the label up with at(), which throws when there is no entry, so a missing record fails
  // the test instead of being created by the lookup.
  GeometryRecord record() { return tracker.records().at("main"); }
  void load(const GeometryRecord& r) { tracker.load({{"main", r}}); }

  GeometryTracker tracker;
  FakeWindow window{"main"};
};

// --- restore -------------------------------------------------------------

TEST_F(GeometryTrackerTest, RestoresANormalWindowInOrder) {
  load(normal_record);
  tracker.window_created(window, one_monitor);
  // Show and focus come after the geometry, so the window first appears at its final place and
  // size.
  EXPECT_THAT(window.log,
              ElementsAre("decorated", "position", "size", "fullscreen", "show", "focus"));
  EXPECT_EQ(window.position, (shell::PhysicalPosition{100, 80}));
  EXPECT_EQ(window.size, (shell::PhysicalSize{1000, 700}));
  EXPECT_EQ(record(), normal_record);
}

TEST_F(GeometryTrackerTest, RestoresAMaximizedWindowAtItsPositionBeforeMaximizing) {
  // While a window is maximized, x and y hold the maximized position, here -8, and the previous
  // pair holds the normal one. The restore therefore uses 60,50, and does so before maximizing so
  // that the window has a normal place to return to.
  load(with(normal_record, [](auto& r) {
    r.maximized = true;
    r.x = r.y = -8;
  }));
  tracker.window_created(window, one_monitor);
  EXPECT_THAT(window.log, ElementsAre("decorated", "position", "size", "maximize", "fullscreen",
                                      "show", "focus"));
  EXPECT_EQ(window.position, (shell::PhysicalPosition{60, 50}));
  EXPECT_EQ(window.size, (shell::PhysicalSize{1000, 700}));
}

TEST_F(GeometryTrackerTest, LeavesThePositionToTheShellWhenItsMonitorIsGone) {
  // The window would span x from 2500 to 3500, wholly to the right of the monitor's edge at 1920.
  // Only the position step is dropped; the size is still restored.
  load(with(normal_record, [](auto& r) { r.x = 2500; }));
  tracker.window_created(window, one_monitor);
  EXPECT_THAT(window.log, ElementsAre("decorated", "size", "fullscreen", "show", "focus"));
  EXPECT_EQ(window.position, (shell::PhysicalPosition{40, 30}));
}

TEST_F(GeometryTrackerTest, RestoresFullScreenFramelessAndHidden) {
  load(with(normal_record, [](auto& r) {
    r.fullscreen = true;
    r.decorated = false;
    r.visible = false;
  }));
  tracker.window_created(window, one_monitor);
  // A hidden record leaves out both show and focus. The fullscreen setter is called for true here
  // and for false in the ordinary restore.
  EXPECT_THAT(window.log, ElementsAre("decorated", "position", "size", "fullscreen"));
  EXPECT_TRUE(window.fullscreen);
  EXPECT_FALSE(window.decorated);
  EXPECT_FALSE(window.visible);
}

TEST_F(GeometryTrackerTest, WithoutARecordRecordsTheWindowAsItIsAndShowsIt) {
  tracker.window_created(window, one_monitor);
  EXPECT_THAT(window.log, ElementsAre("show", "focus"));
  // Read before showing: `visible` is what the window was then.
  EXPECT_EQ(record(), (GeometryRecord{1280, 860, 40, 30, 0, 0, false, false, true, false}));
}

TEST_F(GeometryTrackerTest, TreatsTheDefaultRecordAsNone) {
  // A loaded record equal to default_record must not be applied to the window. The tracker reads
  // the window's own geometry into it instead.
  load(default_record);
  tracker.window_created(window, one_monitor);
  EXPECT_THAT(window.log, ElementsAre("show", "focus"));
  EXPECT_EQ(record().width, 1280u);
  EXPECT_EQ(record().x, 40);
}

TEST_F(GeometryTrackerTest, AFailedRestoreKeepsTheStepsDoneAndTheRecord) {
  load(normal_record);
  window.failing = "set_inner_size";
  tracker.window_created(window, one_monitor);
  // The steps run in order and stop at the first failure, so neither fullscreen nor show follows.
  // The record survives and can be used for a later restore.
  EXPECT_THAT(window.log, ElementsAre("decorated", "position"));
  EXPECT_EQ(record(), normal_record);
}

TEST_F(GeometryTrackerTest, AFailedFirstRecordingLeavesTheDefaultRecord) {
  window.failing = "outer_position";
  tracker.window_created(window, one_monitor);
  // A failed read also keeps the window from being shown, and the entry holds the defaults rather
  // than a half-read mix.
  EXPECT_TRUE(window.log.empty());
  EXPECT_EQ(record(), default_record);
}

TEST_F(GeometryTrackerTest, IgnoresMovesRaisedByTheRestoreItself) {
  load(normal_record);
  // The move arrives while window_created is still running. If it were recorded, 100,80 would be
  // pushed into the previous position and the stored 60,50 would be lost. The later move to
  // 300,200 shows that tracking resumes after the restore.
  window.on_move = [&] { tracker.moved(window, window.position); };
  tracker.window_created(window, one_monitor);
  EXPECT_EQ(record(), normal_record);
  tracker.moved(window, {300, 200});
  EXPECT_EQ(record().prev_x, 100);
  EXPECT_EQ(record().x, 300);
}

TEST_F(GeometryTrackerTest, RestoresOnlyTheTrackedAspects) {
  GeometryTracker size_only(StateFlags::size);
  size_only.load({{"main", with(normal_record, [](auto& r) { r.maximized = true; })}});
  size_only.window_created(window, one_monitor);
  // Neither maximize nor show and focus appear, since those aspects are not among this tracker's
  // flags.
  EXPECT_THAT(window.log, ElementsAre("size"));
}

// --- tracking ------------------------------------------------------------

TEST_F(GeometryTrackerTest, AMoveKeepsThePreviousPosition) {
  load(normal_record);
  // The old position 100,80 becomes the previous one, and the earlier previous position 60,50 is
  // dropped.
  tracker.moved(window, {300, 200});
  EXPECT_EQ(record(), with(normal_record, [](auto& r) {
              r.prev_x = 100;
              r.prev_y = 80;
              r.x = 300;
              r.y = 200;
            }));
}

TEST_F(GeometryTrackerTest, MaximizingLeavesTheNormalGeometryInTheRecord) {
  load(normal_record);
  // The move stores -8,-8 and pushes the normal 100,80 into the previous position, where a
  // maximized restore looks for it. The resize to 1920x1040 is ignored, so the normal size stays.
  // These events leave the record's maximized flag alone; a close request updates it.
  window.maximized = true;
  tracker.moved(window, {-8, -8});
  tracker.resized(window, {1920, 1040});
  EXPECT_EQ(record(), (GeometryRecord{1000, 700, -8, -8, 100, 80, false, true, true, false}));
}

TEST_F(GeometryTrackerTest, IgnoresMovesAndResizesWhileMinimized) {
  load(normal_record);
  window.minimized = true;
  // Windows parks minimized windows at -32000,-32000. Recording that would lose the real position.
  tracker.moved(window, {-32000, -32000});
  tracker.resized(window, {160, 28});
  EXPECT_EQ(record(), normal_record);
}

TEST_F(GeometryTrackerTest, AFailingStateQueryCountsAsNo) {
  load(normal_record);
  // For moves and resizes a failed query is read as "not minimized", so the event is still
  // recorded. A close request is stricter and stops at a failed query.
  window.failing = "is_minimized";
  tracker.moved(window, {300, 200});
  tracker.resized(window, {900, 600});
  EXPECT_EQ(record().x, 300);
  EXPECT_EQ(record().width, 900u);
}

TEST_F(GeometryTrackerTest, IgnoresWindowsWithoutARecord) {
  load(normal_record);
  FakeWindow other("other");
  tracker.moved(other, {1, 2});
  tracker.resized(other, {3, 4});
  tracker.close_requested(other);
  // Compares the whole map, so an entry created for "other" would fail the test too.
  EXPECT_EQ(tracker.records(), (GeometryRecords{{"main", normal_record}}));
}

// --- update from the live window -------------------------------------------

TEST_F(GeometryTrackerTest, CloseRequestReadsTheNormalWindow) {
  load(normal_record);
  window.size = {1100, 750};
  window.position = {200, 150};
  window.visible = true;
  window.fullscreen = true;
  tracker.close_requested(window);
  // The previous position stays 60,50 although x and y change: reading the live window overwrites
  // the position without the shift that a move makes.
  EXPECT_EQ(record(), (GeometryRecord{1100, 750, 200, 150, 60, 50, false, true, true, true}));
}

TEST_F(GeometryTrackerTest, CloseRequestKeepsTheNormalGeometryOfAMaximizedOrMinimizedWindow) {
  for (bool maximized : {true, false}) {
    // Reloading in each pass undoes what the pass before it stored. The record has no field for
    // minimized, so in the second pass nothing may change.
    load(normal_record);
    window.maximized = maximized;
    window.minimized = !maximized;
    window.visible = true;
    window.size = {1920, 1040};
    window.position = {-8, -8};
    tracker.close_requested(window);
    EXPECT_EQ(record(), with(normal_record, [&](auto& r) { r.maximized = maximized; }))
        << (maximized ? "maximized" : "minimized");
  }
}

TEST_F(GeometryTrackerTest, KeepsTheSizeWhenTheWindowReportsZero) {
  load(normal_record);
  // One zero side rejects the size as a whole: the height stays 700 although the window reports
  // 750. The position is still taken.
  window.size = {0, 750};
  window.position = {200, 150};
  window.visible = true;
  tracker.close_requested(window);
  EXPECT_EQ(record().width, 1000u);
  EXPECT_EQ(record().height, 700u);
  EXPECT_EQ(record().x, 200);
}

TEST_F(GeometryTrackerTest, AFailingQueryEndsTheUpdateKeepingWhatWasStored) {
  load(normal_record);
  window.fullscreen = true;
  window.decorated = false;
  window.failing = "is_visible";
  tracker.close_requested(window);
  // Fullscreen and decorated are stored before visibility is asked for, and the position only
  // after it, so x stays 100 although the window is at 40,30.
  EXPECT_EQ(record(), with(normal_record, [](auto& r) {
              r.fullscreen = true;
              r.decorated = false;
            }));
}

TEST_F(GeometryTrackerTest, SaveUpdatesLiveWindowsAndKeepsOtherRecords) {
  GeometryRecord closed_earlier{800, 600, 5, 6, 7, 8, false, true, true, false};
  tracker.load({{"main", normal_record}, {"settings", closed_earlier}});
  auto live = std::make_shared<FakeWindow>("main");
  live->position = {222, 111};
  live->visible = true;
  std::vector<std::shared_ptr<shell::Window>> windows{live};
  // The record for "settings" has no live window and must be carried over, or closing a window
  // early would lose its geometry. The live one is read afresh, so its width goes from the loaded
  // 1000 to 1280.
  auto records = tracker.records_for_save(windows);
  ASSERT_TRUE(records);
  EXPECT_EQ(records->at("settings"), closed_earlier);
  EXPECT_EQ(records->at("main").x, 222);
  EXPECT_EQ(records->at("main").width, 1280u);
}

TEST_F(GeometryTrackerTest, SaveGivesUpWhenALiveWindowCannotBeRead) {
  load(normal_record);
  auto live = std::make_shared<FakeWindow>("main");
  live->failing = "is_maximized";
  std::vector<std::shared_ptr<shell::Window>> windows{live};
  // Unlike a close request, which keeps what it had stored, a save returns no records at all when
  // a live window cannot be read.
  EXPECT_FALSE(tracker.records_for_save(windows));
}

}  // namespace
}  // namespace vurn::state
