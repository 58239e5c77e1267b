#include "bridge/call_arguments.h"

#include "codec/json_reader.h"

namespace vurn::bridge {
namespace {

Result<void> insert_blobs(nlohmann::json& json, std::vector<Blob>& blobs) {
  for (auto& blob : blobs) {
    try {
      auto& slot = json.at(nlohmann::json::json_pointer(blob.pointer));
      if (!slot.is_string()) return fail(invalid_blob_reference());
      slot.get_ref<std::string&>() = std::move(blob.text);
    } catch (const nlohmann::json::exception&) {
      return fail(invalid_blob_reference());
    }
  }
  return {};
}

}  // namespace

Result<Arguments> read_call_arguments(ArgumentKind kind, std::string body,
                                      std::vector<Blob> blobs) {
  if (kind == ArgumentKind::bytes) return Arguments(RawBytes{std::move(body)});
  auto parsed = codec::read_json(body);
  if (!parsed) return fail(parsed.error());
  nlohmann::json json = std::move(*parsed);
  body.clear();
  body.shrink_to_fit();
  if (auto inserted = insert_blobs(json, blobs); !inserted) return fail(inserted.error());
  return Arguments(std::move(json));
}

}  // namespace vurn::bridge
