/*
 * Reads one relay message into a `PageMessage`: the key, and either an upload part or a call. The
 * header lines are cut off first, then the body is settled from the message's rest and `body_end`,
 * and last the address's fields decide which of the two is built. A message out of form yields
 * nothing at all. A call with bad fields instead comes back as an error inside `content`, beside
 * the key, so a caller can test the key before looking at that error.
 */
#include "bridge/page_message.h"

#include <charconv>
#include <utility>

#include "codec/json_reader.h"
#include "codec/percent_encoding.h"
#include "support/utf8.h"

namespace vurn::bridge {
namespace {

constexpr std::string_view address_prefix = "vurn-ipc://localhost/";

// The address's fields, percent-decoded, before any is interpreted.
struct AddressFields {
  std::string command;
  // A field the address lacks stays empty, and the readers below build on that: no `upload` means
  // a call, no `blobs` an empty list, no `ok` an invalid id.
  std::string ok, err, kind, key, upload, size, for_command, body, blobs;
};

// The query's names and where each goes; a name given twice keeps its last
// value, and others are ignored.
constexpr std::pair<std::string_view, std::string AddressFields::*> query_fields[] = {
    {"ok", &AddressFields::ok},           {"err", &AddressFields::err},
    {"kind", &AddressFields::kind},       {"key", &AddressFields::key},
    {"upload", &AddressFields::upload},   {"size", &AddressFields::size},
    {"for", &AddressFields::for_command}, {"body", &AddressFields::body},
    {"blobs", &AddressFields::blobs}};

AddressFields read_address(std::string_view address) {
  AddressFields fields;
  // Another prefix leaves every field empty, so the message is then read as a call and refused at
  // its callback id.
  if (!address.starts_with(address_prefix)) return fields;
  address.remove_prefix(address_prefix.size());
  address = address.substr(0, address.find('#'));
  auto query_at = address.find('?');
  fields.command = codec::percent_decode(address.substr(0, query_at));
  if (query_at == std::string_view::npos) return fields;
  std::string_view query = address.substr(query_at + 1);
  while (!query.empty()) {
    auto end = query.find('&');
    // Splitting comes before decoding, so `for=a%26b` yields the value `a&b`. An empty pair, as in
    // `ok=1&&err=2`, has an empty name and matches no field.
    std::string_view pair = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    auto equals = pair.find('=');
    std::string name = codec::percent_decode(pair.substr(0, equals));
    std::string value = equals == std::string_view::npos
                            ? std::string()
                            : codec::percent_decode(pair.substr(equals + 1));
    for (const auto& [known, field] : query_fields)
      if (name == known) fields.*field = std::move(value);
  }
  return fields;
}

// The text up to the next line break; false when there is none.
bool take_line(std::string_view& rest, std::string_view& line) {
  auto end = rest.find('\n');
  if (end == std::string_view::npos) return false;
  line = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return true;
}

// Takes decimal digits and nothing else: "12" gives 12, while "", "-1", "12x" and a number beyond
// 64 bits are refused. `which` is the word the error uses for the id.
Result<std::uint64_t> read_id(const std::string& text, const char* which) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    return fail(std::string("invalid ") + which + " id");
  return value;
}

// JSON [[upload id, JSON pointer], ...]; an empty text is an empty list.
Result<std::vector<BlobReference>> read_blob_references(const std::string& text) {
  std::vector<BlobReference> blobs;
  if (text.empty()) return blobs;
  auto references = codec::read_json(text);
  if (!references || !references->is_array()) return fail(invalid_blob_reference());
  for (auto& reference : *references) {
    // The types are tested first because `get_ref` throws on a value that is not a string.
    // `[["4","/text"]]` gives one reference, and a single bad entry refuses the whole list.
    if (!reference.is_array() || reference.size() != 2 || !reference[0].is_string() ||
        !reference[1].is_string())
      return fail(invalid_blob_reference());
    blobs.push_back(BlobReference{std::move(reference[0].get_ref<std::string&>()),
                                  std::move(reference[1].get_ref<std::string&>())});
  }
  return blobs;
}

UploadPart read_part(AddressFields& fields, std::string_view origin, shell::SharedBytes body) {
  UploadPart part{
      .upload = std::move(fields.upload), .bytes = std::move(body), .origin = std::string(origin)};
  // Only the page's word, which nothing relies on: a size that cannot be
  // read is 0.
  if (part.opens_upload()) {
    // The outcome is not looked at: on failure from_chars leaves `expected_size` untouched, and
    // "12x" reads as 12.
    std::from_chars(fields.size.data(), fields.size.data() + fields.size.size(),
                    part.expected_size);
    part.command = std::move(fields.for_command);
  }
  return part;
}

Result<CallRequest> read_call(AddressFields& fields, std::string_view origin,
                              shell::SharedBytes body) {
  // The first check to fail gives the error, so a call with both a bad id and an unknown kind
  // reports the id. The body itself is not looked into here.
  auto success = read_id(fields.ok, "callback");
  if (!success) return fail(success.error());
  auto failure = read_id(fields.err, "error");
  if (!failure) return fail(failure.error());
  auto url = codec::parse_url(origin);
  if (!url) return fail("invalid origin: " + url.error());
  ArgumentKind kind;
  if (fields.kind == "json")
    kind = ArgumentKind::json;
  else if (fields.kind == "bytes")
    kind = ArgumentKind::bytes;
  else
    return fail("unexpected content type");
  auto blobs = read_blob_references(fields.blobs);
  if (!blobs) return fail(blobs.error());
  // Raw bytes have no placeholders to fill.
  if (kind == ArgumentKind::bytes && !blobs->empty()) return fail(invalid_blob_reference());
  return CallRequest{.command = std::move(fields.command),
                     .success_id = *success,
                     .failure_id = *failure,
                     .origin = std::move(*url),
                     .origin_text = std::string(origin),
                     .kind = kind,
                     .body = std::move(body),
                     .body_upload = std::move(fields.body),
                     .blobs = std::move(*blobs)};
}

}  // namespace

// One wording for a malformed list here and for a placeholder that does not fit when the arguments
// are read.
std::string invalid_blob_reference() { return "invalid blob reference"; }

std::optional<PageMessage> read_page_message(std::string message, shell::SharedBytes body_end) {
  std::string_view rest = message, origin, form, address;
  // `message` must hold all three header lines, since `body_end` is not searched for line breaks;
  // it can only continue the body.
  if (!take_line(rest, origin) || !take_line(rest, form) || !take_line(rest, address))
    return std::nullopt;
  if (form != "t" && form != "b") return std::nullopt;
  shell::SharedBytes body;
  if (form == "b") {
    std::string joined;
    // The pieces are joined before decoding, so a character split between them is read whole.
    // `joined` sits outside the condition because `rest` becomes a view of it.
    if (!body_end.empty()) rest = joined.append(rest).append(body_end.view());
    auto bytes = bytes_from_byte_string(rest);
    if (!bytes) return std::nullopt;
    body = std::move(*bytes);
  }
  // The fields are decoded copies, so unlike `address` they outlast the message's buffer.
  AddressFields fields = read_address(address);
  // The views above point into the message: keep what they name before a
  // text body takes its buffer.
  std::string origin_text(origin);
  if (form == "t") {
    // A large body stays where it came: it is not copied.
    if (rest.empty()) {
      // With nothing after the address line, the separate tail is the whole body; if that is empty
      // too, so is the body.
      body = std::move(body_end);
    } else {
      // `rest` reaches to the message's end, so the difference is the header's length: with 60 of
      // 100 characters in `rest`, the first 40 go. The tail is then copied on behind.
      message.erase(0, message.size() - rest.size());
      body = std::move(message.append(body_end.view()));
    }
  }
  PageMessage read;
  read.invoke_key = std::move(fields.key);
  // A non-empty `upload` makes the message a part even if it also names a command, ids or a kind,
  // which are then ignored.
  if (!fields.upload.empty())
    read.content = read_part(fields, origin_text, std::move(body));
  else
    read.content = read_call(fields, origin_text, std::move(body));
  return read;
}

}  // namespace vurn::bridge
