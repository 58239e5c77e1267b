/*
 * Turns a page call's text fields into typed values, stopping at the first one out of form with
 * the reason as its error. decode_transport reads both ids, requires a key, parses the origin and
 * leaves the arguments for last, since that step consumes the body. The key is only checked for
 * presence here, then passed on.
 */
#include "bridge/transport.h"

#include <charconv>

#include "codec/json_reader.h"

namespace vurn::bridge {
namespace {

// The whole text must be the number: "12x" parses as 12 but stops at the x and is refused, as are
// a sign, a space or a value past 64 bits.
Result<std::uint64_t> parse_id(const std::string& text, const char* which) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    return fail(std::string("invalid ") + which + " id");
  return value;
}

Result<void> insert_blobs(nlohmann::json& json, std::vector<Blob>& blobs) {
  for (auto& blob : blobs) {
    try {
      // A malformed pointer or a missing place throws, so a blob can replace a string already in
      // the JSON but never add a member.
      auto& slot = json.at(nlohmann::json::json_pointer(blob.pointer));
      if (!slot.is_string()) return fail("invalid blob reference");
      slot.get_ref<std::string&>() = std::move(blob.text);
    } catch (const nlohmann::json::exception&) {
      return fail("invalid blob reference");
    }
  }
  return {};
}

Result<Arguments> parse_arguments(WireCall& call, std::vector<Blob>& blobs) {
  if (call.content_type == "application/octet-stream") {
    if (!blobs.empty()) return fail("invalid blob reference");
    return Arguments(RawBytes{std::move(call.body)});
  }
  if (call.content_type != "application/json") return fail("unexpected content type");
  auto parsed = codec::read_json(call.body);
  if (!parsed) return fail(parsed.error());
  nlohmann::json json = std::move(*parsed);
  // The parsed tree owns its strings, so the text is freed before the blobs go in.
  call.body.clear();
  call.body.shrink_to_fit();
  if (auto inserted = insert_blobs(json, blobs); !inserted) return fail(inserted.error());
  return Arguments(std::move(json));
}

}  // namespace

Result<DecodedCall> decode_transport(WireCall& call, std::vector<Blob> blobs) {
  // Any name is a name, the empty one included: the access policy refuses
  // those it does not list.
  auto success = parse_id(call.success_id, "callback");
  if (!success) return fail(success.error());
  auto failure = parse_id(call.failure_id, "error");
  if (!failure) return fail(failure.error());
  if (call.invoke_key.empty()) return fail("missing invoke key");
  auto origin = codec::parse_url(call.origin);
  if (!origin) return fail("invalid origin: " + origin.error());
  auto arguments = parse_arguments(call, blobs);
  if (!arguments) return fail(arguments.error());
  return DecodedCall{std::move(call.command), *success, *failure, std::move(call.invoke_key),
                     std::move(*origin), std::move(*arguments)};
}

}  // namespace vurn::bridge
