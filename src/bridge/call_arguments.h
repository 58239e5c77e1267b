// A call's arguments from its body, once the strings sent apart from it are
// at hand: JSON text or raw bytes.
#pragma once

#include <string>
#include <vector>

#include "bridge/call.h"
#include "bridge/page_message.h"
#include "support/result.h"

namespace vurn::bridge {

// A string argument that travelled apart from its call's JSON text; it
// replaces the placeholder string at `pointer` (a JSON pointer).
struct Blob {
  std::string pointer;
  std::string text;
};

// The JSON reader takes its time over a large text, so this may run on a
// worker. `body` is released as soon as it has been read. Raw bytes take no
// blobs (the message reader refuses them). The error is the short plain-text
// reason the page receives.
Result<Arguments> read_call_arguments(ArgumentKind kind, std::string body,
                                      std::vector<Blob> blobs = {});

}  // namespace vurn::bridge
