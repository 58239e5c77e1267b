// The page bridge's way out of the web process: a WebKit web-process
// extension, loaded from the program's own folder (see gtk_ipc.cpp).
//
// For the top frame's documents only, and in the page's own script world, it
// defines one native function on the window before any script runs:
//
//     __vurnBridgeNative(head, body, take)
//
// The bridge script takes it at document start and deletes it, so no script
// of the page ever holds it; frames never get it. HEAD and BODY make a call,
// "FORM\nADDRESS\n" and "BODY", BODY a string or its UTF-8 bytes (a
// Uint8Array over the start of its buffer, read before the function
// returns); the function sends the UI process
// ORIGIN '\n' HEAD BODY as one message, ORIGIN being the document's origin as
// the engine reports it (read in a script world of its own, where no page
// script can change what `self.origin` means). The UI process answers
// through the message's reply, "STATUS\nTEXT", and TAKE is called with it; a
// message left unanswered leaves TAKE uncalled.
//
// A large body does not travel inside the message: the engine would copy it
// several times over (its encoder, a shared memory segment, the decoder).
// It is written once, as UTF-8, into a memory file whose descriptor goes
// with the message, and the UI process reads it from there. Written with
// write(), not through a mapping: the kernel fills the file's pages without
// a page fault each, which costs more than the copy.
//
// The JavaScriptCore C API is used rather than its GObject wrapper: only it
// writes a string's UTF-8 form into a buffer of the caller's, and reads a
// typed array's bytes in place.
#include <JavaScriptCore/JavaScript.h>
#include <errno.h>
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "message_names.h"

namespace {

constexpr const char* native_name = "__vurnBridgeNative";
using vurn::shell::gtk::call_message_name;
constexpr const char* origin_world_name = "vurn-bridge-origin";
// Bodies from this size on travel in a memory file.
constexpr size_t memory_file_from = 64 * 1024;

WebKitWebExtension* g_extension = nullptr;
WebKitScriptWorld* g_origin_world = nullptr;

// What a document's function needs: its page (by id, so that a function
// that outlives its page sends nothing) and, once read, the document's
// origin, which never changes. Keyed by the document's global object: the
// entry is made afresh whenever the frame's window object is cleared.
struct Document {
  guint64 page_id;
  std::string origin;
};
std::unordered_map<JSGlobalContextRef, Document> g_documents;

// The top frame document's origin as the engine sees it, or "".
std::string document_origin(WebKitWebPage* page) {
  // Deprecated for pages whose main frame lives in another process, which
  // this program's (no site isolation) never has.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* frame = webkit_web_page_get_main_frame(page);
  G_GNUC_END_IGNORE_DEPRECATIONS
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

// A callback of the page and its realm, held until the answer comes.
struct Take {
  JSGlobalContextRef context;
  JSObjectRef function;
};

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* take = static_cast<Take*>(data);
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  // No reply (the UI process dropped the call): the call stays pending.
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(parameters, &size, 1));
    // Answers are UTF-8 without NUL (JSON, and refusals made of JSON or
    // plain text); one that is not (a broken text from outside) is read with
    // replacement characters rather than lost.
    char* text = g_utf8_make_valid(bytes ? bytes : "", static_cast<gssize>(size));
    JSStringRef string = JSStringCreateWithUTF8CString(text);
    JSValueRef argument = JSValueMakeString(take->context, string);
    JSStringRelease(string);
    g_free(text);
    JSObjectCallAsFunction(take->context, take->function, nullptr, 1, &argument, nullptr);
  }
  if (reply) g_object_unref(reply);
  JSValueUnprotect(take->context, take->function);
  JSGlobalContextRelease(take->context);
  delete take;
}

// Writes TEXT's UTF-8 form (no NUL) at `at`, which has room for
// JSStringGetMaximumUTF8CStringSize(text) bytes; returns its length.
size_t write_utf8(JSStringRef text, char* at, size_t room) {
  size_t written = JSStringGetUTF8CString(text, at, room);
  return written ? written - 1 : 0;
}

// A call's body: a string, or the UTF-8 bytes of one.
struct Body {
  JSStringRef text = nullptr;
  std::span<const char> bytes;

  size_t length() const { return text ? JSStringGetLength(text) : bytes.size(); }
  size_t room() const { return text ? JSStringGetMaximumUTF8CStringSize(text) : bytes.size(); }
  size_t write(char* at, size_t room) const {
    if (text) return write_utf8(text, at, room);
    std::memcpy(at, bytes.data(), bytes.size());
    return bytes.size();
  }
};

// PREFIX BODY in one buffer.
GVariant* inline_message(const std::string& prefix, const Body& body) {
  size_t body_room = body.room();
  auto* buffer = static_cast<char*>(g_malloc(prefix.size() + body_room));
  std::memcpy(buffer, prefix.data(), prefix.size());
  size_t size = prefix.size() + body.write(buffer + prefix.size(), body_room);
  GBytes* bytes = g_bytes_new_take(buffer, size);
  GVariant* parameters = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE);
  g_bytes_unref(bytes);
  return parameters;
}

// BYTES in a sealed memory file; -1 when there is none to be had.
int memory_file(std::span<const char> bytes) {
  int fd = memfd_create("vurn-call", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  // Sealed, so that the UI process reads a file that can no longer change.
  if (done != bytes.size() ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// BODY in a sealed memory file; -1 when there is none to be had.
int memory_file(const Body& body) {
  if (!body.text) return memory_file(body.bytes);
  size_t room = body.room();
  char* buffer = static_cast<char*>(g_try_malloc(room));
  if (!buffer) return -1;
  int fd = memory_file(std::span<const char>(buffer, body.write(buffer, room)));
  g_free(buffer);
  return fd;
}

// PREFIX is ORIGIN '\n' HEAD, as UTF-8.
WebKitUserMessage* call_message(const std::string& prefix, const Body& body) {
  if (body.length() >= memory_file_from) {
    int fd = memory_file(body);
    if (fd >= 0) {
      GVariant* parameters = inline_message(prefix, Body{});
      GUnixFDList* files = g_unix_fd_list_new_from_array(&fd, 1);
      WebKitUserMessage* message =
          webkit_user_message_new_with_fd_list(call_message_name, parameters, files);
      g_object_unref(files);
      return message;
    }
  }
  return webkit_user_message_new(call_message_name, inline_message(prefix, body));
}

// The body argument: a string, or a Uint8Array over the start of its buffer
// (the bridge script's encoded text). Nothing else is a body.
std::optional<Body> read_body(JSContextRef context, JSValueRef value) {
  Body body;
  if (JSValueIsString(context, value)) {
    body.text = JSValueToStringCopy(context, value, nullptr);
    return body;
  }
  if (JSValueGetTypedArrayType(context, value, nullptr) != kJSTypedArrayTypeUint8Array)
    return std::nullopt;
  JSObjectRef array = JSValueToObject(context, value, nullptr);
  // The engine's pointer is to the buffer's start in some versions and the
  // view's in others; a view at offset 0 reads the same in both.
  if (!array || JSObjectGetTypedArrayByteOffset(context, array, nullptr) != 0) return std::nullopt;
  size_t size = JSObjectGetTypedArrayByteLength(context, array, nullptr);
  const auto* data =
      static_cast<const char*>(JSObjectGetTypedArrayBytesPtr(context, array, nullptr));
  if (!data && size) return std::nullopt;
  body.bytes = std::span<const char>(data, size);
  return body;
}

JSValueRef send_call(JSContextRef context, JSObjectRef, JSObjectRef, size_t count,
                     const JSValueRef arguments[], JSValueRef*) {
  JSValueRef undefined = JSValueMakeUndefined(context);
  if (count < 3 || !JSValueIsString(context, arguments[0]) ||
      !JSValueIsObject(context, arguments[2]))
    return undefined;
  JSObjectRef take_function = JSValueToObject(context, arguments[2], nullptr);
  if (!take_function || !JSObjectIsFunction(context, take_function)) return undefined;
  JSGlobalContextRef global = JSContextGetGlobalContext(context);
  auto found = g_documents.find(global);
  if (found == g_documents.end()) return undefined;
  Document& document = found->second;
  WebKitWebPage* page = webkit_web_extension_get_page(g_extension, document.page_id);
  if (!page) return undefined;
  if (document.origin.empty()) document.origin = document_origin(page);
  if (document.origin.empty()) return undefined;

  JSStringRef head = JSValueToStringCopy(context, arguments[0], nullptr);
  std::string prefix = document.origin + '\n';
  std::size_t at = prefix.size();
  prefix.resize(at + JSStringGetMaximumUTF8CStringSize(head));
  prefix.resize(at + write_utf8(head, prefix.data() + at, prefix.size() - at));
  JSStringRelease(head);
  // A typed array's bytes may move at the next call into the engine: they
  // are read last, and no such call comes until they are copied.
  auto body = read_body(context, arguments[1]);
  if (!body) return undefined;
  WebKitUserMessage* message = call_message(prefix, *body);
  if (body->text) JSStringRelease(body->text);

  JSValueProtect(context, take_function);
  auto* take = new Take{JSGlobalContextRetain(global), take_function};
  webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, take);
  return undefined;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef context = webkit_frame_get_javascript_context_for_script_world(frame, world);
  G_GNUC_END_IGNORE_DEPRECATIONS
  // The page's earlier documents are gone: only the current one can call.
  guint64 page_id = webkit_web_page_get_id(page);
  std::erase_if(g_documents,
                [page_id](const auto& entry) { return entry.second.page_id == page_id; });
  g_documents[context] = Document{page_id, {}};
  JSStringRef name = JSStringCreateWithUTF8CString(native_name);
  JSObjectRef function = JSObjectMakeFunctionWithCallback(context, name, send_call);
  // Configurable, so that the bridge script can take it away from the page.
  JSObjectSetProperty(context, JSContextGetGlobalObject(context), name, function,
                      kJSPropertyAttributeDontEnum, nullptr);
  JSStringRelease(name);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_extension = extension;
  g_origin_world = webkit_script_world_new_with_name(origin_world_name);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
