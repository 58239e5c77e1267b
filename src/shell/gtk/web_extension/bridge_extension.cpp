// The page bridge's way out of the web process: a WebKit web-process
// extension, loaded from the program's own folder (see gtk_platform.cpp).
//
// For the top frame's documents only, and in the page's own script world, it
// defines one native function on the window before any script runs:
//
//     __vurnBridgeNative(text, take)
//
// The bridge script takes it at document start and deletes it, so no script
// of the page ever holds it; frames never get it. TEXT is a call,
// "FORM\nADDRESS\nBODY"; the function sends the UI process ORIGIN '\n' TEXT
// as one message, ORIGIN being the document's origin as the engine reports
// it (read in a script world of its own, where no page script can change
// what `self.origin` means). The UI process answers through the message's
// reply, "STATUS\nTEXT", and TAKE is called with it; a message left
// unanswered leaves TAKE uncalled. One engine message each way, where the
// alternative (a relay in an isolated world, reached through a DOM node) took
// two script-world crossings and an event each way.
#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* native_name = "__vurnBridgeNative";
constexpr const char* call_message_name = "vurn-call";
constexpr const char* origin_world_name = "vurn-bridge-origin";

WebKitWebExtension* g_extension = nullptr;
WebKitScriptWorld* g_origin_world = nullptr;

// What one installed function knows: the page it belongs to (by id, so a
// function that outlives its page sends nothing) and, once read, the origin
// of the document it was installed for. A document's origin never changes,
// and the function is installed afresh for every document of the frame.
struct Sender {
  guint64 page_id;
  std::string origin;
};

// The top frame document's origin as the engine sees it, or "" when the
// page has gone.
std::string document_origin(WebKitWebPage* page) {
  WebKitFrame* frame = webkit_web_page_get_main_frame(page);
  if (!frame) return {};
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, g_origin_world);
  JSCValue* value = jsc_context_evaluate(context, "self.origin", -1);
  std::string origin;
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    origin = text;
    g_free(text);
  }
  g_object_unref(value);
  g_object_unref(context);
  return origin;
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* take = static_cast<JSCValue*>(data);
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  // No reply (the UI process dropped the call): the call stays pending.
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
    GBytes* bytes = g_variant_get_data_as_bytes(parameters);
    JSCValue* text = jsc_value_new_string_from_bytes(jsc_value_get_context(take), bytes);
    JSCValue* returned = jsc_value_function_call(take, JSC_TYPE_VALUE, text, G_TYPE_NONE);
    g_object_unref(returned);
    g_object_unref(text);
    g_bytes_unref(bytes);
  }
  if (reply) g_object_unref(reply);
  g_object_unref(take);
}

void send_call(JSCValue* text, JSCValue* take, gpointer data) {
  auto* sender = static_cast<Sender*>(data);
  if (!jsc_value_is_string(text) || !jsc_value_is_function(take)) return;
  WebKitWebPage* page = webkit_web_extension_get_page(g_extension, sender->page_id);
  if (!page) return;
  if (sender->origin.empty()) sender->origin = document_origin(page);
  if (sender->origin.empty()) return;

  // ORIGIN '\n' TEXT in one buffer, handed to the message without a copy.
  GBytes* call = jsc_value_to_string_as_bytes(text);
  gsize call_size = 0;
  const void* call_data = g_bytes_get_data(call, &call_size);
  const std::string& origin = sender->origin;
  gsize size = origin.size() + 1 + call_size;
  auto* buffer = static_cast<char*>(g_malloc(size));
  std::memcpy(buffer, origin.data(), origin.size());
  buffer[origin.size()] = '\n';
  if (call_size) std::memcpy(buffer + origin.size() + 1, call_data, call_size);
  g_bytes_unref(call);
  GBytes* message_bytes = g_bytes_new_take(buffer, size);
  GVariant* parameters = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, message_bytes, TRUE);
  g_bytes_unref(message_bytes);

  WebKitUserMessage* message = webkit_user_message_new(call_message_name, parameters);
  webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, g_object_ref(take));
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* sender = new Sender{webkit_web_page_get_id(page), {}};
  JSCValue* function = jsc_value_new_function(
      context, native_name, G_CALLBACK(send_call), sender,
      [](gpointer data) { delete static_cast<Sender*>(data); }, G_TYPE_NONE, 2, JSC_TYPE_VALUE,
      JSC_TYPE_VALUE);
  JSCValue* global = jsc_context_get_global_object(context);
  // Configurable, so that the bridge script can take it away from the page.
  jsc_value_object_define_property_data(global, native_name, JSC_VALUE_PROPERTY_CONFIGURABLE,
                                        function);
  g_object_unref(global);
  g_object_unref(function);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_extension = extension;
  g_origin_world = webkit_script_world_new_with_name(origin_world_name);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
