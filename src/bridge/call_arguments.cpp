/*
 * Turns a call's body into its arguments: raw bytes pass straight through, while JSON text is
 * parsed and its placeholders are then checked and, if asked, filled with the texts sent apart.
 * The first failure ends the read and becomes the result's error.
 */
#include "bridge/call_arguments.h"

#include "codec/json_reader.h"

namespace vurn::bridge {
namespace {

Result<void> place_blobs(nlohmann::json& json, std::vector<Blob>& blobs, BlobsGo blobs_go) {
  for (auto& blob : blobs) {
    try {
      // A malformed pointer and one that leads nowhere both throw here, so the page gets the same
      // reason for either as for a slot that holds no string.
      auto& slot = json.at(nlohmann::json::json_pointer(blob.pointer));
      if (!slot.is_string()) return fail(invalid_blob_reference());
      if (blobs_go == BlobsGo::into_arguments)
        slot.get_ref<std::string&>() = shell::join(blob.parts);
    } catch (const nlohmann::json::exception&) {
      return fail(invalid_blob_reference());
    }
  }
  if (blobs_go == BlobsGo::into_arguments) blobs.clear();
  return {};
}

}  // namespace

Result<Arguments> read_call_arguments(ArgumentKind kind, std::string body, std::vector<Blob>& blobs,
                                      BlobsGo blobs_go) {
  if (kind == ArgumentKind::bytes) return Arguments(RawBytes{std::move(body)});
  auto parsed = codec::read_json(body);
  if (!parsed) return fail(parsed.error());
  nlohmann::json json = std::move(*parsed);
  // Clearing alone would keep the capacity; the text is let go before the joins below allocate
  // more.
  body.clear();
  body.shrink_to_fit();
  if (auto placed = place_blobs(json, blobs, blobs_go); !placed) return fail(placed.error());
  return Arguments(std::move(json));
}

Result<Arguments> read_call_arguments(ArgumentKind kind, std::string body) {
  std::vector<Blob> none;
  return read_call_arguments(kind, std::move(body), none);
}

}  // namespace vurn::bridge
