// plugin:dialog|message: the message box options the page asks for and the
// answer it gets back.
#pragma once

#include <string>
#include <string_view>

#include "bridge/call.h"
#include "shell/dialogs.h"
#include "support/result.h"

namespace vurn::commands {

// Compared without regard to letter case; anything else is the info tone.
shell::MessageKind message_kind(std::string_view kind);

// The `buttons` argument: "Ok", "OkCancel", "YesNo", "YesNoCancel", or an
// object with the single key "OkCustom" (a label), "OkCancelCustom" (two)
// or "YesNoCancelCustom" (three). The error is the reason, without the
// invalid-argument frame.
Result<shell::MessageButtons> message_buttons(const nlohmann::json& value);

// The request from the call's `message`, `title`, `kind` and `buttons`; the
// error is the invalid-argument text. No owner is set.
Result<shell::MessageRequest> message_request(const bridge::Call& call);

// "Yes", "No", "Ok" or "Cancel", or the label of a custom button.
std::string answer_label(const shell::MessageButtons& buttons, shell::MessageAnswer answer);

}  // namespace vurn::commands
