// The program's window for real: its size, minimum size and position in
// physical pixels, the DPI changes it follows and the events it reports.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <memory>

#include "shell/win32/win32_dpi.h"
#include "shell/win32/win32_window.h"
#include "win32_engine_fakes.h"
#include "win32_test_support.h"

namespace {

using vurn::shell::PhysicalPosition;
using vurn::shell::PhysicalSize;
using vurn::shell::WindowOptions;
using vurn::shell::win32::Win32Window;
using vurn::test::win32::RecordingHost;

WindowOptions main_window_options() {
  WindowOptions options;
  options.label = "main";
  options.title = "Vurn";
  options.url = "https://app.example.com/dashboard";
  options.inner_size = {1280, 860};
  options.min_inner_size = {760, 480};
  return options;
}

// Turns logical units into physical pixels, with 96 DPI as a scale of 1: 1280 at 144 DPI gives
// 1920. The result is rounded to the nearest pixel, not cut off.
std::uint32_t scaled(double logical, UINT dpi) {
  return static_cast<std::uint32_t>(std::lround(logical * dpi / 96.0));
}

// Handles what is waiting in this thread's queue and returns once it is empty, without blocking.
// Tests call it after an action so that the messages it caused have reached the window before
// anything is checked.
void pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

class Win32WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed assertion in SetUp keeps the test body from running, so the tests may use
    // the window without checking it for null.
    if (!vurn::test::win32::can_show_windows()) GTEST_SKIP() << "no display for windows";
    auto made = Win32Window::create(host, main_window_options(), {}, 0);
    ASSERT_TRUE(made) << made.error();
    window = *made;
    ASSERT_TRUE(window->show());
    pump();
  }

  // Declared before the window, so that it is destroyed after the fixture lets go of the window
  // that reports to it.
  RecordingHost host;
  std::shared_ptr<Win32Window> window;
};

TEST_F(Win32WindowTest, OpensAtItsLogicalSizeScaledByTheMonitorsDpi) {
  UINT dpi = window->dpi();
  auto size = window->inner_size();
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, (PhysicalSize{scaled(1280, dpi), scaled(860, dpi)}));
  EXPECT_DOUBLE_EQ(*window->scale_factor(), dpi / 96.0);
  EXPECT_TRUE(*window->is_visible());
  EXPECT_TRUE(*window->is_decorated());
  EXPECT_FALSE(*window->is_maximized());
  wchar_t title[16] = {};
  GetWindowTextW(window->native_handle(), title, 16);
  EXPECT_STREQ(title, L"Vurn");
}

TEST_F(Win32WindowTest, NeverSmallerThanItsMinimumSize) {
  UINT dpi = window->dpi();
  ASSERT_TRUE(window->set_inner_size({300, 200}));
  pump();
  // The request is in physical pixels, the minimum in logical ones: at 96 DPI, 300 × 200 is raised
  // to 760 × 480.
  EXPECT_EQ(*window->inner_size(), (PhysicalSize{scaled(760, dpi), scaled(480, dpi)}));
  ASSERT_TRUE(window->set_inner_size({1000, 700}));
  pump();
  EXPECT_EQ(*window->inner_size(), (PhysicalSize{1000, 700}));
  ASSERT_FALSE(host.sizes.empty());
  EXPECT_EQ(host.sizes.back(), (PhysicalSize{1000, 700}));
}

TEST_F(Win32WindowTest, MovesAreReportedAsTheOuterPosition) {
  ASSERT_TRUE(window->set_outer_position({140, 90}));
  pump();
  EXPECT_EQ(*window->outer_position(), (PhysicalPosition{140, 90}));
  ASSERT_FALSE(host.moves.empty());
  EXPECT_EQ(host.moves.back(), (PhysicalPosition{140, 90}));
}

TEST_F(Win32WindowTest, ADpiChangeTakesTheSuggestedRectAndScalesTheMinimumSize) {
  HWND hwnd = window->native_handle();
  // As the system sends it when the window reaches a monitor at 150 %.
  RECT suggested{200, 100, 200 + 1960, 100 + 1340};
  // Sent, not posted, so the window has handled it before the call returns and the pointer to the
  // local rectangle stays valid. Both halves of the first parameter carry the DPI, and 144 / 96
  // gives the factor 1.5.
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  pump();
  EXPECT_DOUBLE_EQ(*window->scale_factor(), 1.5);
  EXPECT_EQ(*window->outer_position(), (PhysicalPosition{200, 100}));
  RECT client{};
  // The suggested rectangle is the outer one. How much the frame takes from it is up to the
  // system, so the client size is read back and not computed.
  GetClientRect(hwnd, &client);
  ASSERT_FALSE(host.sizes.empty());
  EXPECT_EQ(host.sizes.back(), (PhysicalSize{static_cast<std::uint32_t>(client.right),
                                             static_cast<std::uint32_t>(client.bottom)}));
  EXPECT_EQ(host.moves.back(), (PhysicalPosition{200, 100}));
  // The minimum is now 760 × 480 at 144 DPI.
  ASSERT_TRUE(window->set_inner_size({300, 200}));
  pump();
  // 760 × 1.5 = 1140 and 480 × 1.5 = 720.
  EXPECT_EQ(*window->inner_size(), (PhysicalSize{1140, 720}));
}

TEST_F(Win32WindowTest, ClosingReportsTheRequestThenTheEnd) {
  // Posted, so nothing happens until the pump below takes it from the queue.
  PostMessageW(window->native_handle(), WM_CLOSE, 0, 0);
  pump();
  EXPECT_EQ(host.events, (std::vector<std::string>{"close requested", "destroyed"}));
  // The shared pointer keeps the object alive after the native window is gone; its methods then
  // return an error, and the handle is null.
  EXPECT_FALSE(window->inner_size());
  EXPECT_EQ(window->native_handle(), nullptr);
}

TEST_F(Win32WindowTest, MaximizedWhenShownIfAskedWhileHidden) {
  auto made = Win32Window::create(host, main_window_options(), {}, 0);
  ASSERT_TRUE(made);
  auto hidden = *made;
  ASSERT_TRUE(hidden->maximize());
  // The wish to be maximized must be remembered without showing the window: it reads as maximized
  // while the system still says it is hidden.
  EXPECT_FALSE(IsWindowVisible(hidden->native_handle()));
  EXPECT_TRUE(*hidden->is_maximized());
  ASSERT_TRUE(hidden->show());
  pump();
  // Asks the system, not the window object, whether the remembered state was really applied.
  EXPECT_TRUE(IsZoomed(hidden->native_handle()));
}

}  // namespace
