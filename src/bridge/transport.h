// The transport check: a page call must arrive in the bridge's wire form
// before anything else looks at it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/call.h"
#include "codec/url.h"
#include "bridge/call_message.h"
#include "support/result.h"

namespace vurn::bridge {

struct DecodedCall {
  std::string command;
  std::uint64_t success_id = 0;
  std::uint64_t failure_id = 0;
  std::string invoke_key;
  codec::Url origin;
  Arguments arguments;
};

// A string argument that travelled apart from its call's JSON text; it
// replaces the placeholder string at `pointer` (a JSON pointer).
struct Blob {
  std::string pointer;
  std::string text;
};

// The error is the short plain-text reason the page receives.
Result<DecodedCall> decode_transport(WireCall& call, std::vector<Blob> blobs = {});

}  // namespace vurn::bridge
