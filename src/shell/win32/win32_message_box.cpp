/*
 * Shows a message request as a task dialog, or as a plain MessageBoxW box when the system lacks
 * the task dialog function. Both routes return a numeric button result in the same numbering,
 * which is translated into an answer in one place at the end. An error from the chosen route is
 * returned as it is: a task dialog that fails is not tried again as a plain box.
 */
#include "shell/win32/win32_message_box.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "shell/win32/win32_error.h"
#include "shell/win32/win32_message_buttons.h"
#include "shell/win32/win32_text.h"

namespace vurn::shell::win32 {
namespace {

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Common controls 6, which the program's manifest selects, has the task
// dialog; an older one does not, and the box falls back to MessageBoxW.
TaskDialogIndirectFunction task_dialog_function() {
  // Looked up on the first call and kept, a null result included. The library is not freed,
  // because the pointer stays in use.
  static const TaskDialogIndirectFunction function = [] {
    HMODULE module = LoadLibraryW(L"comctl32.dll");
    return module ? reinterpret_cast<TaskDialogIndirectFunction>(
                        reinterpret_cast<void*>(GetProcAddress(module, "TaskDialogIndirect")))
                  : nullptr;
  }();
  return function;
}

PCWSTR task_dialog_icon(MessageKind kind) {
  switch (kind) {
    case MessageKind::warning:
      return TD_WARNING_ICON;
    case MessageKind::error:
      return TD_ERROR_ICON;
    case MessageKind::info:
      break;
  }
  return TD_INFORMATION_ICON;
}

// Each flag is a separate bit, so the caller can combine several with `|=`. The dialog decides the
// order in which it shows these buttons.
TASKDIALOG_COMMON_BUTTON_FLAGS common_button(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::cancel:
      return TDCBF_CANCEL_BUTTON;
    case MessageAnswer::yes:
      return TDCBF_YES_BUTTON;
    case MessageAnswer::no:
      return TDCBF_NO_BUTTON;
    case MessageAnswer::ok:
      break;
  }
  return TDCBF_OK_BUTTON;
}

Result<int> run_task_dialog(TaskDialogIndirectFunction task_dialog, const MessageRequest& request,
                            HWND owner) {
  TaskButtons buttons = task_buttons(request.buttons);
  // All labels are stored before the next loop takes their c_str(). Taking pointers while this
  // vector still grows could leave them dangling, since a reallocation moves short strings along
  // with their characters.
  std::vector<std::wstring> labels;
  for (const auto& button : buttons.custom) labels.push_back(widen(button.label));
  std::vector<TASKDIALOG_BUTTON> custom;
  for (std::size_t i = 0; i < buttons.custom.size(); ++i)
    custom.push_back({buttons.custom[i].id, labels[i].c_str()});
  // The config holds bare pointers to these strings and to the button arrays, so they must all
  // live until the dialog call returns.
  std::wstring title = widen(request.title);
  std::wstring message = widen(request.message);

  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = owner;
  // Esc and the close button close the box with the cancel result.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  if (owner) config.dwFlags |= TDF_POSITION_RELATIVE_TO_WINDOW;
  // With a yes_no set and one custom label, the first answer becomes custom button 100 and the
  // second is added here as a common button.
  for (auto answer : buttons.system_labelled) config.dwCommonButtons |= common_button(answer);
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = task_dialog_icon(request.kind);
  config.pszContent = message.c_str();
  config.cButtons = static_cast<UINT>(custom.size());
  config.pButtons = custom.empty() ? nullptr : custom.data();
  config.nDefaultButton = buttons.default_id;

  int pressed = 0;
  HRESULT result = task_dialog(&config, &pressed, nullptr, nullptr);
  if (FAILED(result)) return fail(hresult_text(result));
  return pressed;
}

// The button set and the icon occupy separate bits of the style, so the two switches can be worked
// out independently and joined with `|`.
UINT message_box_style(const MessageRequest& request) {
  UINT style = 0;
  switch (request.buttons.set) {
    case ButtonSet::ok:
      style = MB_OK;
      break;
    case ButtonSet::ok_cancel:
      style = MB_OKCANCEL;
      break;
    case ButtonSet::yes_no:
      style = MB_YESNO;
      break;
    case ButtonSet::yes_no_cancel:
      style = MB_YESNOCANCEL;
      break;
  }
  switch (request.kind) {
    case MessageKind::warning:
      return style | MB_ICONWARNING;
    case MessageKind::error:
      return style | MB_ICONERROR;
    case MessageKind::info:
      break;
  }
  return style | MB_ICONINFORMATION;
}

// System labels only: a custom label cannot be shown this way.
Result<int> run_plain_message_box(const MessageRequest& request, HWND owner) {
  // The widened temporaries live until the end of this full expression, which is after the box has
  // closed. Zero is MessageBoxW's failure value, not a button.
  int pressed = MessageBoxW(owner, widen(request.message).c_str(), widen(request.title).c_str(),
                            message_box_style(request));
  if (pressed == 0) return fail(last_error_text());
  return pressed;
}

}  // namespace

Result<MessageAnswer> run_message_box(const MessageRequest& request, HWND owner) {
  auto task_dialog = task_dialog_function();
  auto pressed = task_dialog ? run_task_dialog(task_dialog, request, owner)
                             : run_plain_message_box(request, owner);
  if (!pressed) return fail(pressed.error());
  return answer_for_result(request.buttons, *pressed);
}

}  // namespace vurn::shell::win32
