// What the GTK tests share: a fixture that skips its tests without a
// display, and a way to run the main loop until something has happened.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>

namespace vurn::shell::gtk::test {

class NeedsDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  }
};

// Runs the default main context until `done`; false when `limit` passed
// first. Never blocks in the loop, so that the limit holds.
inline bool run_until(const std::function<bool()>& done,
                      std::chrono::seconds limit = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

}  // namespace vurn::shell::gtk::test
