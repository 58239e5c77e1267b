#include <gtest/gtest.h>

#include "app/startup.h"

namespace {

// Command keys are built from these names, so their order and spelling are
// part of the contract with pages.
TEST(Startup, RegistersTheFiveFacilitiesInOrder) {
  auto builder = vurn::app::assemble();
  std::vector<std::string_view> expected{"opener", "window-state", "updater", "dialog",
                                         "process"};
  EXPECT_EQ(builder.facility_names(), expected);
}

}  // namespace
