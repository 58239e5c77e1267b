// The base64 decoder: the page's file data and the update signatures and key.
// Only canonical text decodes, so whatever decodes encodes back to itself.
#include "codec/base64.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vurn;
  auto text = fuzz::as_text(data, size);

  auto decoded = codec::decode_base64(text);
  if (decoded)
    fuzz::require(codec::encode_base64(*decoded) == text, "decoded text re-encodes to itself");

  auto back = codec::decode_base64(codec::encode_base64(text));
  fuzz::require(back && *back == text, "encoded bytes decode to themselves");
  return 0;
}
