#include <gtest/gtest.h>

#include "shell/win32/win32_sibling_name.h"

namespace {

using vurn::shell::win32::is_sibling_name;
using vurn::shell::win32::sibling_name;

TEST(Win32SiblingName, IsTheNameADotAndSixLettersOrDigits) {
  EXPECT_EQ(sibling_name(L".window-state.json", L"Ab3xY9"), L".window-state.json.Ab3xY9");
  EXPECT_TRUE(is_sibling_name(L".window-state.json", L".window-state.json.Ab3xY9"));
}

TEST(Win32SiblingName, RecognisesOnlyWhatItCouldHaveMade) {
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"f.json.abc123", true},   {L"F.JSON.abc123", true},  {L"f.json.abc12", false},
      {L"f.json.abc1234", false}, {L"f.json.abc-12", false}, {L"f.json_abc123", false},
      {L"g.json.abc123", false},  {L"f.json", false},        {L"f.json.\u00e9bc123", false},
  };
  for (auto [candidate, expected] : cases)
    EXPECT_EQ(is_sibling_name(L"f.json", candidate), expected);
}

}  // namespace
