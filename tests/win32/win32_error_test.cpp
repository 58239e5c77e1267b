/*
 * Checks that Windows error codes, the thread's last error and COM results all turn into the same
 * kind of text.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "shell/win32/win32_error.h"

namespace {

using namespace vurn::shell::win32;

TEST(Win32Error, TextIsTheSystemsDescriptionThenTheCode) {
  for (unsigned long code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED}) {
    std::string description = windows_category().message(static_cast<int>(code));
    ASSERT_FALSE(description.empty());
    // System descriptions normally end in a line break, which must be trimmed before the code is
    // appended.
    EXPECT_EQ(description.find_first_of("\r\n"), std::string::npos) << description;
    EXPECT_NE(description.back(), ' ');
    EXPECT_EQ(windows_error_text(code), description + " (os error " + std::to_string(code) + ")");
  }
}

TEST(Win32Error, LastErrorIsTheThreadsOwn) {
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(last_error_text(), windows_error_text(ERROR_ACCESS_DENIED));
}

TEST(Win32Error, ComResultsWrappingAWindowsErrorReadAsThatError) {
  // The macro packs code 3 into 0x80070003, and the text must unwrap it to 3 again.
  EXPECT_EQ(hresult_text(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)),
            windows_error_text(ERROR_PATH_NOT_FOUND));
  EXPECT_NE(hresult_text(E_OUTOFMEMORY).find(" (os error "), std::string::npos);
}

}  // namespace
