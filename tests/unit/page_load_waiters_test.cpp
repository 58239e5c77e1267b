// What waits for a window's next page load (the start-up update check waits
// so for the main window's first).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_fixture.h"

namespace {

class PageLoadWaiters : public vurn::test::CommandFixture {
 protected:
  void SetUp() override { start(); }
  // The application as the backend sees it: a private base, which only a
  // C-style cast may name.
  vurn::shell::Host& host() { return (vurn::shell::Host&)*app; }
};

TEST_F(PageLoadWaiters, RunOnceAtTheNextLoadOfTheirOwnWindow) {
  std::vector<std::string> ran;
  app->when_page_loaded("main", [&] { ran.push_back("main 1"); });
  app->when_page_loaded("main", [&] { ran.push_back("main 2"); });
  app->when_page_loaded("other", [&] { ran.push_back("other"); });
  host().on_document_started(*window);
  EXPECT_TRUE(ran.empty());
  host().on_page_loaded(*window);
  host().on_page_loaded(*window);
  EXPECT_EQ(ran, (std::vector<std::string>{"main 1", "main 2"}));
}

}  // namespace
