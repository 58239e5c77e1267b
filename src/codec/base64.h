// Standard base64 (standard alphabet, canonical padding, nothing else
// accepted). Its error texts reach the page and the updater's caller as they
// stand.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "support/result.h"

namespace vurn::codec {

// Decodes in one pass into a buffer sized from the text length. The first
// problem found from the start of the text is reported.
Result<std::string> decode_base64(std::string_view text);

// Receives decoded bytes in order, some hundred kilobytes at a time; an error
// it returns ends the decoding with that error.
using Base64Sink = std::function<Result<void>(std::string_view bytes)>;

// Decodes the text the pieces make in order, without ever holding its bytes
// whole: they reach `sink` (if any) through a small buffer. Results and errors
// are decode_base64's for the joined text. Returns the number of bytes.
Result<std::size_t> decode_base64_pieces(std::span<const std::string_view> pieces,
                                         const Base64Sink& sink);

// Encodes with padding.
std::string encode_base64(std::string_view bytes);

}  // namespace vurn::codec
