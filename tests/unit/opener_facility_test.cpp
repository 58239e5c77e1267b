#include <gtest/gtest.h>

#include "commands/opener_facility.h"

namespace {

using vurn::commands::OpenerFacility;

TEST(OpenerFacility, InjectsTheLinkClickHandlerOnlyWhenInterceptingLinks) {
  auto scripts = OpenerFacility(true).page_scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("window.addEventListener('click'"), std::string::npos);
  EXPECT_NE(scripts[0].find("'plugin:opener|open_url'"), std::string::npos);
  EXPECT_TRUE(OpenerFacility(false).page_scripts().empty());
}

TEST(OpenerFacility, LaunchingBeforeInitFails) {
  EXPECT_FALSE(OpenerFacility(true).launch_in_system_browser("https://vurn.example/"));
}

}  // namespace
