// Standard base64 (standard alphabet, canonical padding, nothing else
// accepted). Its error texts reach the page and the updater's caller as they
// stand.
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace vurn::codec {

// Decodes in one pass into a buffer sized from the text length. The first
// problem found from the start of the text is reported.
Result<std::string> decode_base64(std::string_view text);

// The same, into the text's own buffer, so that a large text never needs a
// second buffer of its size beside it. Results and errors are decode_base64's.
Result<std::string> decode_base64_in_place(std::string text);

// Encodes with padding.
std::string encode_base64(std::string_view bytes);

}  // namespace vurn::codec
