// The buttons of a task dialog for a message request, and which answer the
// dialog's result stands for. Text only: this header compiles on every
// system; the identifiers are the system's fixed dialog result values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/dialogs.h"

namespace vurn::shell::win32 {

// IDOK, IDCANCEL, IDYES, IDNO.
inline constexpr int result_ok = 1;
inline constexpr int result_cancel = 2;
inline constexpr int result_yes = 6;
inline constexpr int result_no = 7;
// Buttons with a label of their own are numbered from here, in order.
inline constexpr int first_custom_button = 100;

// A button with a custom label, as the dialog shows it.
struct CustomButton {
  int id = 0;
  std::string label;
  bool operator==(const CustomButton&) const = default;
};

struct TaskButtons {
  std::vector<CustomButton> custom;            // shown first, in order
  std::vector<MessageAnswer> system_labelled;  // the system's own buttons
  int default_id = 0;                          // the first button
};

// The dialog takes "&" in a button label as the mark of an access key; a
// label is shown as written, so each one is doubled.
inline std::string literal_label(std::string_view label) {
  std::string out;
  for (char c : label) {
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

inline int system_result(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::cancel:
      return result_cancel;
    case MessageAnswer::yes:
      return result_yes;
    case MessageAnswer::no:
      return result_no;
    case MessageAnswer::ok:
      break;
  }
  return result_ok;
}

// The set's buttons in order: those with a custom label become custom
// buttons, the rest keep the system's label.
inline TaskButtons task_buttons(const MessageButtons& buttons) {
  TaskButtons out;
  auto answers = button_answers(buttons.set);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (i < buttons.custom_labels.size()) {
      out.custom.push_back(
          {first_custom_button + static_cast<int>(i), literal_label(buttons.custom_labels[i])});
    } else {
      out.system_labelled.push_back(answers[i]);
    }
  }
  out.default_id = out.custom.empty() ? system_result(answers.front()) : out.custom.front().id;
  return out;
}

// The answer for the dialog's result. Closing the dialog (Esc, the close
// button) yields the cancel result, which always gives the set's closing
// answer; a result the set does not know, or a failure, gives it too.
inline MessageAnswer answer_for_result(const MessageButtons& buttons, int result) {
  auto answers = button_answers(buttons.set);
  if (result >= first_custom_button &&
      result < first_custom_button + static_cast<int>(answers.size()))
    return answers[static_cast<std::size_t>(result - first_custom_button)];
  for (auto answer : answers)
    if (result != result_cancel && system_result(answer) == result) return answer;
  return closing_answer(buttons.set);
}

}  // namespace vurn::shell::win32
