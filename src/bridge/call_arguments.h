// A call's arguments from its body, once the strings sent apart from it are
// at hand: JSON text or raw bytes.
#pragma once

#include <string>
#include <vector>

#include "bridge/call.h"
#include "bridge/page_message.h"
#include "support/result.h"

namespace vurn::bridge {

// What becomes of the texts a call's JSON sent apart (`blobs`).
enum class BlobsGo {
  // Joined into the arguments, each in its placeholder's place.
  into_arguments,
  // Left in `blobs`, in parts, for a command that reads them so; only their
  // placeholders are checked.
  apart,
};

// The JSON reader takes its time over a large text, and joining a blob
// copies it, so this may run on a worker. `body` is released as soon as it
// has been read. Raw bytes take no blobs (the message reader refuses them).
// The error is the short plain-text reason the page receives.
Result<Arguments> read_call_arguments(ArgumentKind kind, std::string body, std::vector<Blob>& blobs,
                                      BlobsGo blobs_go = BlobsGo::into_arguments);
// A call without blobs.
Result<Arguments> read_call_arguments(ArgumentKind kind, std::string body);

}  // namespace vurn::bridge
