#include "shell/gtk/ipc_request.h"

#include <glib.h>

#include <optional>
#include <string>

#include "codec/utf8.h"

namespace vurn::shell::gtk {
namespace {

std::string content_type_for(const std::string& kind) {
  if (kind == "json") return "application/json";
  if (kind == "bytes") return "application/octet-stream";
  return kind;
}

}  // namespace

void read_call_uri(const char* uri_text, PageCall& call) {
  GUri* uri = g_uri_parse(uri_text, G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return;
  const char* path = g_uri_get_path(uri);
  if (path && *path == '/') {
    // As bytes: a name may hold NUL, or the WTF-8 form of a lone surrogate,
    // and the refusal repeats it exactly.
    if (GBytes* command = g_uri_unescape_bytes(path + 1, -1, nullptr, nullptr)) {
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(command, &size));
      call.command.assign(data ? data : "", size);
      g_bytes_unref(command);
    }
  }
  if (const char* query = g_uri_get_query(uri)) {
    GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
    if (params) {
      auto get = [params](const char* name) {
        auto* v = static_cast<const char*>(g_hash_table_lookup(params, name));
        return std::string(v ? v : "");
      };
      call.success_id = get("ok");
      call.failure_id = get("err");
      call.content_type = content_type_for(get("kind"));
      call.invoke_key = get("key");
      call.upload_id = get("upload");
      call.upload_size = get("size");
      call.body_upload = get("body");
      call.blobs = get("blobs");
      g_hash_table_unref(params);
    }
  }
  g_uri_unref(uri);
}

namespace {

// The text up to the next line break; false when there is none.
bool take_line(std::string_view& rest, std::string_view& line) {
  auto end = rest.find('\n');
  if (end == std::string_view::npos) return false;
  line = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return true;
}

}  // namespace

bool read_call_message(std::string message, PageCall& call) {
  std::string_view rest = message, origin, form, address;
  if (!take_line(rest, origin) || !take_line(rest, form) || !take_line(rest, address))
    return false;
  if (form != "t" && form != "b") return false;
  std::optional<std::string> bytes;
  if (form == "b" && !(bytes = codec::bytes_from_byte_string(rest))) return false;
  call.origin = origin;
  read_call_uri(std::string(address).c_str(), call);
  if (bytes) {
    call.body = std::move(*bytes);
  } else {
    // A text body keeps the message's buffer: a large part is not copied.
    message.erase(0, message.size() - rest.size());
    call.body = std::move(message);
  }
  return true;
}

}  // namespace vurn::shell::gtk
