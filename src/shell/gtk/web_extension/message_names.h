// The user message names between the bridge's web-process extension and the
// UI process (shell/gtk/gtk_ipc.cpp).
#pragma once

namespace vurn::shell::gtk {

inline constexpr const char* call_message_name = "vurn-call";
inline constexpr const char* answer_message_name = "vurn-answer";

}  // namespace vurn::shell::gtk
