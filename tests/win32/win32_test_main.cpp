#include <gtest/gtest.h>

#include "win32_test_support.h"

// Started by a test as a child, the program only reports its arguments.
int main(int argc, char** argv) {
  if (vurn::test::win32::report_arguments_if_asked()) return 0;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
