#include "state/geometry_tracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "fake_geometry_window.h"

namespace vurn::state {
namespace {

using ::testing::ElementsAre;
using testing::FakeGeometryWindow;

const std::vector<shell::Monitor> one_monitor{{{0, 0}, {1920, 1080}, 1.0}};

constexpr GeometryRecord normal_record{1000, 700, 100, 80, 60, 50, false, true, true, false};

class GeometryTrackerTest : public ::testing::Test {
 protected:
  GeometryRecord record() { return tracker.records().at("main"); }
  void load(const GeometryRecord& r) { tracker.load({{"main", r}}); }

  GeometryTracker tracker;
  FakeGeometryWindow window;
};

// --- restore -------------------------------------------------------------

TEST_F(GeometryTrackerTest, RestoresANormalWindowInOrder) {
  load(normal_record);
  tracker.window_created(window, one_monitor);
  EXPECT_THAT(window.calls,
              ElementsAre("set_decorated true", "set_outer_position 100,80",
                          "set_inner_size 1000x700", "set_fullscreen false", "show", "focus"));
  EXPECT_EQ(record(), normal_record);
}

TEST_F(GeometryTrackerTest, RestoresAMaximizedWindowAtItsPositionBeforeMaximizing) {
  GeometryRecord saved = normal_record;
  saved.maximized = true;
  saved.x = -8;
  saved.y = -8;
  load(saved);
  tracker.window_created(window, one_monitor);
  EXPECT_THAT(window.calls, ElementsAre("set_decorated true", "set_outer_position 60,50",
                                        "set_inner_size 1000x700", "maximize",
                                        "set_fullscreen false", "show", "focus"));
}

TEST_F(GeometryTrackerTest, LeavesThePositionToTheShellWhenItsMonitorIsGone) {
  GeometryRecord saved = normal_record;
  saved.x = 2500;
  saved.y = 100;
  load(saved);
  tracker.window_created(window, one_monitor);
  EXPECT_THAT(window.calls, ElementsAre("set_decorated true", "set_inner_size 1000x700",
                                        "set_fullscreen false", "show", "focus"));
}

TEST_F(GeometryTrackerTest, RestoresFullScreenFramelessAndHidden) {
  GeometryRecord saved = normal_record;
  saved.fullscreen = true;
  saved.decorated = false;
  saved.visible = false;
  load(saved);
  tracker.window_created(window, one_monitor);
  EXPECT_THAT(window.calls, ElementsAre("set_decorated false", "set_outer_position 100,80",
                                        "set_inner_size 1000x700", "set_fullscreen true"));
}

TEST_F(GeometryTrackerTest, WithoutARecordRecordsTheWindowAsItIsAndShowsIt) {
  tracker.window_created(window, one_monitor);
  EXPECT_THAT(window.calls, ElementsAre("show", "focus"));
  // Read before showing: `visible` is what the window was then.
  EXPECT_EQ(record(), (GeometryRecord{1280, 860, 40, 30, 0, 0, false, false, true, false}));
}

TEST_F(GeometryTrackerTest, TreatsTheDefaultRecordAsNone) {
  load(default_record);
  tracker.window_created(window, one_monitor);
  EXPECT_THAT(window.calls, ElementsAre("show", "focus"));
  EXPECT_EQ(record().width, 1280u);
  EXPECT_EQ(record().x, 40);
}

TEST_F(GeometryTrackerTest, AFailedRestoreKeepsTheStepsDoneAndTheRecord) {
  load(normal_record);
  window.failing = "set_inner_size";
  tracker.window_created(window, one_monitor);
  EXPECT_THAT(window.calls, ElementsAre("set_decorated true", "set_outer_position 100,80"));
  EXPECT_EQ(record(), normal_record);
}

TEST_F(GeometryTrackerTest, AFailedFirstRecordingLeavesTheDefaultRecord) {
  window.failing = "outer_position";
  tracker.window_created(window, one_monitor);
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(record(), default_record);
}

TEST_F(GeometryTrackerTest, IgnoresMovesRaisedByTheRestoreItself) {
  load(normal_record);
  window.on_move = [&] { tracker.moved(window, window.position); };
  tracker.window_created(window, one_monitor);
  EXPECT_EQ(record(), normal_record);
  tracker.moved(window, {300, 200});
  EXPECT_EQ(record().prev_x, 100);
  EXPECT_EQ(record().x, 300);
}

TEST_F(GeometryTrackerTest, RestoresOnlyTheTrackedAspects) {
  GeometryTracker size_only(StateFlags::size);
  GeometryRecord saved = normal_record;
  saved.maximized = true;
  size_only.load({{"main", saved}});
  size_only.window_created(window, one_monitor);
  EXPECT_THAT(window.calls, ElementsAre("set_inner_size 1000x700"));
}

// --- tracking ------------------------------------------------------------

TEST_F(GeometryTrackerTest, AMoveKeepsThePreviousPosition) {
  load(normal_record);
  tracker.moved(window, {300, 200});
  EXPECT_EQ(record().prev_x, 100);
  EXPECT_EQ(record().prev_y, 80);
  EXPECT_EQ(record().x, 300);
  EXPECT_EQ(record().y, 200);
}

TEST_F(GeometryTrackerTest, MaximizingLeavesTheNormalGeometryInTheRecord) {
  load(normal_record);
  window.maximized = true;
  tracker.moved(window, {-8, -8});
  tracker.resized(window, {1920, 1040});
  EXPECT_EQ(record(), (GeometryRecord{1000, 700, -8, -8, 100, 80, false, true, true, false}));
}

TEST_F(GeometryTrackerTest, IgnoresMovesAndResizesWhileMinimized) {
  load(normal_record);
  window.minimized = true;
  tracker.moved(window, {-32000, -32000});
  tracker.resized(window, {160, 28});
  EXPECT_EQ(record(), normal_record);
}

TEST_F(GeometryTrackerTest, AFailingStateQueryCountsAsNo) {
  load(normal_record);
  window.failing = "is_minimized";
  tracker.moved(window, {300, 200});
  tracker.resized(window, {900, 600});
  EXPECT_EQ(record().x, 300);
  EXPECT_EQ(record().width, 900u);
}

TEST_F(GeometryTrackerTest, IgnoresWindowsWithoutARecord) {
  load(normal_record);
  FakeGeometryWindow other("other");
  tracker.moved(other, {1, 2});
  tracker.resized(other, {3, 4});
  tracker.close_requested(other);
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
  EXPECT_EQ(record(), (GeometryRecord{1100, 750, 200, 150, 60, 50, false, true, true, true}));
}

TEST_F(GeometryTrackerTest, CloseRequestKeepsTheNormalGeometryOfAMaximizedOrMinimizedWindow) {
  for (bool maximized : {true, false}) {
    load(normal_record);
    window.maximized = maximized;
    window.minimized = !maximized;
    window.visible = true;
    window.size = {1920, 1040};
    window.position = {-8, -8};
    tracker.close_requested(window);
    GeometryRecord expected = normal_record;
    expected.maximized = maximized;
    EXPECT_EQ(record(), expected) << (maximized ? "maximized" : "minimized");
  }
}

TEST_F(GeometryTrackerTest, KeepsTheSizeWhenTheWindowReportsZero) {
  load(normal_record);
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
  GeometryRecord expected = normal_record;
  expected.fullscreen = true;
  expected.decorated = false;
  EXPECT_EQ(record(), expected);
}

TEST_F(GeometryTrackerTest, SaveUpdatesLiveWindowsAndKeepsOtherRecords) {
  GeometryRecord closed_earlier{800, 600, 5, 6, 7, 8, false, true, true, false};
  tracker.load({{"main", normal_record}, {"settings", closed_earlier}});
  auto live = std::make_shared<FakeGeometryWindow>();
  live->position = {222, 111};
  live->visible = true;
  std::vector<std::shared_ptr<shell::Window>> windows{live};
  auto records = tracker.records_for_save(windows);
  ASSERT_TRUE(records);
  EXPECT_EQ(records->at("settings"), closed_earlier);
  EXPECT_EQ(records->at("main").x, 222);
  EXPECT_EQ(records->at("main").width, 1280u);
}

TEST_F(GeometryTrackerTest, SaveGivesUpWhenALiveWindowCannotBeRead) {
  load(normal_record);
  auto live = std::make_shared<FakeGeometryWindow>();
  live->failing = "is_maximized";
  std::vector<std::shared_ptr<shell::Window>> windows{live};
  EXPECT_FALSE(tracker.records_for_save(windows));
}

}  // namespace
}  // namespace vurn::state
