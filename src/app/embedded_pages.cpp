/*
 * Serves one page from Brotli data held in memory. A lookup compares the path exactly and unpacks
 * the data anew each time, with nothing cached between calls.
 */
#include "app/embedded_pages.h"

#include <brotli/decode.h>

namespace vurn::app {
namespace {

std::optional<std::string> decompress(std::span<const unsigned char> input) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::string out;
  std::size_t available_in = input.size();
  const std::uint8_t* next_in = input.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // All input is supplied at once, so a request for more means truncated data and ends the loop as
  // a failure. A 10000-byte page arrives as 4096, 4096 and 1808 bytes.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    char buffer[4096];
    std::size_t available_out = sizeof buffer;
    auto* next_out = reinterpret_cast<std::uint8_t*>(buffer);
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in,
                                           &available_out, &next_out, nullptr);
    out.append(buffer, sizeof buffer - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

}  // namespace

// Copies the path but merely refers to the compressed bytes, which must outlive this object.
EmbeddedPages::EmbeddedPages(std::string_view path,
                             std::span<const unsigned char> brotli)
    : path_(path), compressed_(brotli) {}

std::optional<EmbeddedPage> EmbeddedPages::lookup(std::string_view path) const {
  if (path != path_) return std::nullopt;
  auto bytes = decompress(compressed_);
  // Damaged data looks the same to the caller as an unknown path.
  if (!bytes) return std::nullopt;
  return EmbeddedPage{std::move(*bytes), "text/html"};
}

}  // namespace vurn::app
