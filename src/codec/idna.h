// Domain to ASCII as URLs need it: UTS #46 non-transitional processing with
// joiner and bidi checks, without the STD3 rules and without DNS length
// limits, so that what a browser accepts as a host is accepted here too.
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace vurn::codec {

// `domain` is UTF-8 text. The result is lower case ASCII (A-labels for
// internationalised labels); it may still hold characters a host forbids.
Result<std::string> domain_to_ascii(std::string_view domain);

}  // namespace vurn::codec
