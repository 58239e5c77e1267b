#include "shell/gtk/gtk_ipc.h"

#include <optional>
#include <string>

#include "codec/utf8.h"
#include "generated/embedded.h"
#include "shell/gtk/ipc_request.h"

namespace vurn::shell::gtk {
namespace {

constexpr const char* handler_name = "vurnIpc";
constexpr const char* relay_world = "vurn-bridge";

enum class Status : guint { answered = 200, failed = 400, refused = 422 };

// Sends the call's answer as the message's reply. WebKit objects are touched
// on the main thread only: answers arrive there, and an abandoned call's
// reply is released from the main loop.
class MessageReply final : public ReplySink {
 public:
  MessageReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}

  ~MessageReply() override {
    if (!reply_) return;
    // Nobody answered (an abandoned task): released without a reply, the
    // call stays pending in the page.
    struct Held {
      WebKitScriptMessageReply* reply;
      JSCContext* context;
    };
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* held = static_cast<Held*>(data);
          webkit_script_message_reply_unref(held->reply);
          g_object_unref(held->context);
          delete held;
          return G_SOURCE_REMOVE;
        },
        new Held{reply_, context_});
  }

  void answer(bool success, std::string json) override {
    respond(success ? Status::answered : Status::failed, json);
  }
  void refuse(std::string reason) override { respond(Status::refused, reason); }
  void drop() override { release(); }

 private:
  void respond(Status status, const std::string& text) {
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    JSCValue* items[] = {jsc_value_new_number(context_, static_cast<double>(status)),
                         jsc_value_new_string_from_bytes(context_, bytes)};
    GPtrArray* array = g_ptr_array_new_with_free_func(g_object_unref);
    for (JSCValue* item : items) g_ptr_array_add(array, item);
    JSCValue* reply = jsc_value_new_array_from_garray(context_, array);
    webkit_script_message_reply_return_value(reply_, reply);
    g_object_unref(reply);
    g_ptr_array_unref(array);
    g_bytes_unref(bytes);
    release();
  }

  void release() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
    reply_ = nullptr;
    context_ = nullptr;
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

struct Receiver {
  Host& host;
  Window& window;
};

std::string text_of(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

// Bytes as {bytes: text of one character per byte}: typed arrays do not
// survive the way from the web process.
bool read_bytes(JSCValue* value, std::string& body) {
  if (!jsc_value_object_has_property(value, "bytes")) return false;
  JSCValue* text = jsc_value_object_get_property(value, "bytes");
  std::optional<std::string> bytes;
  if (jsc_value_is_string(text)) bytes = codec::bytes_from_byte_string(text_of(text));
  g_object_unref(text);
  if (!bytes) return false;
  body = std::move(*bytes);
  return true;
}

// A string arrives as UTF-8; anything but a string or bytes is no body.
bool read_body(JSCValue* value, std::string& body) {
  if (jsc_value_is_string(value)) {
    body = text_of(value);
    return true;
  }
  if (jsc_value_is_object(value)) return read_bytes(value, body);
  return jsc_value_is_undefined(value) || jsc_value_is_null(value);
}

// [origin, address, body] as the relay sends it; false for anything else.
bool read_message(JSCValue* message, PageCall& call) {
  if (!jsc_value_is_array(message)) return false;
  JSCValue* fields[3] = {};
  for (guint i = 0; i < 3; ++i) fields[i] = jsc_value_object_get_property_at_index(message, i);
  bool read = jsc_value_is_string(fields[0]) && jsc_value_is_string(fields[1]) &&
              read_body(fields[2], call.body);
  if (read) {
    call.origin = text_of(fields[0]);
    read_call_uri(text_of(fields[1]).c_str(), call);
  }
  for (JSCValue* field : fields) g_object_unref(field);
  return read;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                    WebKitScriptMessageReply* reply, gpointer data) {
  auto* receiver = static_cast<Receiver*>(data);
  PageCall call;
  call.reply = std::make_shared<MessageReply>(reply, jsc_value_get_context(message));
  if (!read_message(message, call)) {
    call.reply->drop();
    return TRUE;
  }
  receiver->host.on_page_call(&receiver->window, std::move(call));
  return TRUE;
}

void add_relay(WebKitUserContentManager* content) {
  std::string source(embedded::script_bridge_relay.begin(), embedded::script_bridge_relay.end());
  WebKitUserScript* relay = webkit_user_script_new_for_world(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, relay_world, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, relay);
  webkit_user_script_unref(relay);
}

}  // namespace

gulong connect_page_calls(WebKitUserContentManager* content, Host& host, Window& window) {
  std::string signal = std::string("script-message-with-reply-received::") + handler_name;
  gulong connection = g_signal_connect_data(
      content, signal.c_str(), G_CALLBACK(on_message), new Receiver{host, window},
      [](gpointer data, GClosure*) { delete static_cast<Receiver*>(data); }, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handler_name,
                                                                         relay_world);
  add_relay(content);
  return connection;
}

void disconnect_page_calls(WebKitUserContentManager* content, gulong connection) {
  if (connection) g_signal_handler_disconnect(content, connection);
}

}  // namespace vurn::shell::gtk
