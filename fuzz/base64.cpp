// The base64 decoder: the page's file data and the update signatures and key.
// Only canonical text decodes, so whatever decodes encodes back to itself;
// a text in pieces decodes as it does whole.
#include "codec/base64.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vurn;
  auto text = fuzz::as_text(data, size);

  auto decoded = codec::decode_base64(text);
  if (decoded)
    fuzz::require(codec::encode_base64(*decoded) == text, "decoded text re-encodes to itself");

  // In pieces, cut where the input's first byte says: the same result.
  std::size_t cut = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % (text.size() + 1);
  std::string_view pieces[] = {text.substr(0, cut), text.substr(cut)};
  std::string joined;
  auto pieced = codec::decode_base64_pieces(pieces, [&](std::string_view bytes) -> Result<void> {
    joined.append(bytes);
    return {};
  });
  fuzz::require(
      decoded ? pieced && joined == *decoded : !pieced && pieced.error() == decoded.error(),
      "decoding in pieces gives the same bytes or error");

  auto back = codec::decode_base64(codec::encode_base64(text));
  fuzz::require(back && *back == text, "encoded bytes decode to themselves");
  return 0;
}
