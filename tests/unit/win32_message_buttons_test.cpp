#include <gtest/gtest.h>

#include "shell/win32/win32_message_buttons.h"

namespace {

using vurn::shell::ButtonSet;
using vurn::shell::MessageAnswer;
using vurn::shell::MessageButtons;
using namespace vurn::shell::win32;

TEST(Win32MessageButtons, SystemLabelsUseTheSystemButtons) {
  auto buttons = task_buttons({ButtonSet::yes_no_cancel, {}});
  EXPECT_TRUE(buttons.custom.empty());
  EXPECT_EQ(buttons.system_labelled,
            (std::vector{MessageAnswer::yes, MessageAnswer::no, MessageAnswer::cancel}));
  EXPECT_EQ(buttons.default_id, result_yes);
}

TEST(Win32MessageButtons, CustomLabelsAreShownAsWrittenInOrder) {
  auto buttons = task_buttons({ButtonSet::yes_no, {"Restart & Update", "Later"}});
  EXPECT_EQ(buttons.custom, (std::vector<CustomButton>{{first_custom_button, "Restart && Update"},
                                                       {first_custom_button + 1, "Later"}}));
  EXPECT_TRUE(buttons.system_labelled.empty());
  EXPECT_EQ(buttons.default_id, first_custom_button);
}

TEST(Win32MessageButtons, MissingCustomLabelsKeepTheSystemLabel) {
  auto buttons = task_buttons({ButtonSet::ok_cancel, {"Go"}});
  EXPECT_EQ(buttons.custom, (std::vector<CustomButton>{{first_custom_button, "Go"}}));
  EXPECT_EQ(buttons.system_labelled, std::vector{MessageAnswer::cancel});
}

TEST(Win32MessageButtons, ResultsMapToAnswersAndClosingToTheSetsCancellingChoice) {
  struct Case {
    MessageButtons buttons;
    int result;
    MessageAnswer answer;
  };
  const Case cases[] = {
      {{ButtonSet::ok, {}}, result_ok, MessageAnswer::ok},
      {{ButtonSet::ok, {}}, result_cancel, MessageAnswer::ok},
      {{ButtonSet::ok_cancel, {}}, result_ok, MessageAnswer::ok},
      {{ButtonSet::ok_cancel, {}}, result_cancel, MessageAnswer::cancel},
      {{ButtonSet::yes_no, {}}, result_yes, MessageAnswer::yes},
      {{ButtonSet::yes_no, {}}, result_no, MessageAnswer::no},
      {{ButtonSet::yes_no, {}}, result_cancel, MessageAnswer::no},
      {{ButtonSet::yes_no_cancel, {}}, result_no, MessageAnswer::no},
      {{ButtonSet::yes_no_cancel, {}}, result_cancel, MessageAnswer::cancel},
      {{ButtonSet::yes_no, {"A", "B"}}, first_custom_button, MessageAnswer::yes},
      {{ButtonSet::yes_no, {"A", "B"}}, first_custom_button + 1, MessageAnswer::no},
      {{ButtonSet::yes_no, {"A", "B"}}, result_cancel, MessageAnswer::no},
      {{ButtonSet::yes_no_cancel, {"A", "B", "C"}}, first_custom_button + 2, MessageAnswer::cancel},
      {{ButtonSet::ok_cancel, {"Go"}}, result_cancel, MessageAnswer::cancel},
      // A result the set does not have, or a failure (0), counts as closing.
      {{ButtonSet::yes_no, {}}, result_ok, MessageAnswer::no},
      {{ButtonSet::yes_no, {"A", "B"}}, first_custom_button + 2, MessageAnswer::no},
      {{ButtonSet::ok_cancel, {}}, 0, MessageAnswer::cancel},
  };
  for (const auto& c : cases)
    EXPECT_EQ(answer_for_result(c.buttons, c.result), c.answer)
        << static_cast<int>(c.buttons.set) << " " << c.result;
}

}  // namespace
