// plugin:dialog|open and plugin:dialog|save: the `options` argument as a
// dialog request.
#pragma once

#include "bridge/call.h"
#include "shell/dialogs.h"
#include "support/result.h"

namespace vurn::commands {

struct OpenDialog {
  shell::FileDialogRequest request;
  bool multiple = false;  // the answer is a list
};

// The errors are the invalid-argument text for the key `options`. No owner
// is set.
Result<OpenDialog> open_dialog_request(const bridge::Call& call);
Result<shell::FileDialogRequest> save_dialog_request(const bridge::Call& call);

}  // namespace vurn::commands
