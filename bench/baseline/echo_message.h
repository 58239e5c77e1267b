/* The engine's own script message with a reply, answered at once with the
 * text it was sent: the round trip's baseline. One handler for the bare engine
 * and for the program's page beside its bridge
 * (bench/probes/round_trip_probe.cpp), so that both answer alike. C and C++.
 */
#pragma once

#include <webkit2/webkit2.h>

static inline gboolean echo_script_message(WebKitUserContentManager* manager, JSCValue* message,
                                           WebKitScriptMessageReply* reply, gpointer data) {
  (void)manager, (void)data;
  char* text = jsc_value_to_string(message);
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), text);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  g_free(text);
  return TRUE;
}

/* window.webkit.messageHandlers.NAME, answered by echo_script_message. */
static inline void add_echo_message(WebKitUserContentManager* content, const char* name) {
  char* signal = g_strconcat("script-message-with-reply-received::", name, NULL);
  g_signal_connect(content, signal, G_CALLBACK(echo_script_message), NULL);
  g_free(signal);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, name, NULL);
}
