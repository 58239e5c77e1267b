#include "shell/gtk/gtk_ipc.h"

#include <string>

#include "generated/embedded.h"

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
  // "STATUS\nTEXT"
  void respond(Status status, const std::string& text) {
    std::string answer = std::to_string(static_cast<guint>(status)) + "\n" + text;
    GBytes* bytes = g_bytes_new(answer.data(), answer.size());
    JSCValue* reply = jsc_value_new_string_from_bytes(context_, bytes);
    webkit_script_message_reply_return_value(reply_, reply);
    g_object_unref(reply);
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

gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                    WebKitScriptMessageReply* reply, gpointer data) {
  auto* receiver = static_cast<Receiver*>(data);
  PageCall call;
  call.reply = std::make_shared<MessageReply>(reply, jsc_value_get_context(message));
  if (!jsc_value_is_string(message)) {
    call.reply->drop();
    return TRUE;
  }
  call.message = text_of(message);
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
