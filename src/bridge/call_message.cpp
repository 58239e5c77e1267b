/*
 * Reads a relay message, three header lines and a body, into a `WireCall`. The lines are cut off
 * the front one by one, a byte body is decoded, and the address's query is then spread over the
 * call's fields. Only the message's shape is judged: ids, sizes and lists are stored as the text
 * they came as.
 */
#include "bridge/call_message.h"

#include <optional>

#include "codec/percent_encoding.h"
#include "support/utf8.h"

namespace vurn::bridge {
namespace {

constexpr std::string_view address_prefix = "vurn-ipc://localhost/";

std::string content_type_for(const std::string& kind) {
  // A kind other than the two short names is kept as it came, so it stays visible in
  // `content_type`.
  if (kind == "json") return "application/json";
  if (kind == "bytes") return "application/octet-stream";
  return kind;
}

// The text up to the next line break; false when there is none.
bool take_line(std::string_view& rest, std::string_view& line) {
  auto end = rest.find('\n');
  if (end == std::string_view::npos) return false;
  line = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return true;
}

}  // namespace

void read_call_address(std::string_view address, WireCall& call) {
  if (!address.starts_with(address_prefix)) return;
  address.remove_prefix(address_prefix.size());
  // The fragment goes before the query is looked for, so a '?' behind the '#' does not count.
  address = address.substr(0, address.find('#'));
  auto query_at = address.find('?');
  call.command = codec::percent_decode(address.substr(0, query_at));
  if (query_at == std::string_view::npos) return;
  std::string_view query = address.substr(query_at + 1);
  while (!query.empty()) {
    auto end = query.find('&');
    // Pairs are split at the raw '&' and '=' and decoded afterwards, so `body=a%26b` yields the
    // value `a&b` and not two pairs.
    std::string_view pair = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    auto equals = pair.find('=');
    std::string name = codec::percent_decode(pair.substr(0, equals));
    std::string value =
        equals == std::string_view::npos ? std::string() : codec::percent_decode(pair.substr(equals + 1));
    if (name == "ok") call.success_id = std::move(value);
    else if (name == "err") call.failure_id = std::move(value);
    else if (name == "kind") call.content_type = content_type_for(value);
    else if (name == "key") call.invoke_key = std::move(value);
    else if (name == "upload") call.upload_id = std::move(value);
    else if (name == "size") call.upload_size = std::move(value);
    else if (name == "body") call.body_upload = std::move(value);
    else if (name == "blobs") call.blobs = std::move(value);
  }
}

bool read_call_message(std::string message, WireCall& call) {
  std::string_view rest = message, origin, form, address;
  if (!take_line(rest, origin) || !take_line(rest, form) || !take_line(rest, address))
    return false;
  if (form != "t" && form != "b") return false;
  std::optional<std::string> bytes;
  // Decoded before the call is touched, so a message refused here leaves `call` as it was.
  if (form == "b" && !(bytes = bytes_from_byte_string(rest))) return false;
  // `origin` and `address` are views into `message`; both must be used up before the text branch
  // erases the header and moves the buffer away.
  call.origin = origin;
  read_call_address(address, call);
  if (bytes) {
    call.body = std::move(*bytes);
  } else {
    // A text body keeps the message's buffer: a large part is not copied.
    message.erase(0, message.size() - rest.size());
    call.body = std::move(message);
  }
  return true;
}

}  // namespace vurn::bridge
