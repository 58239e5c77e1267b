// The system's task dialog for a message request: caption, text, the icon
// of its kind and up to three buttons with system or custom labels.
#pragma once

#include <windows.h>

#include "shell/dialogs.h"
#include "support/result.h"

namespace vurn::shell::win32 {

// Shows the box modal to `owner` (none: free-standing) and returns the
// answer once the user has closed it; an error when it could not be shown.
// Runs a message loop of its own on the calling thread until then.
Result<MessageAnswer> run_message_box(const MessageRequest& request, HWND owner);

}  // namespace vurn::shell::win32
