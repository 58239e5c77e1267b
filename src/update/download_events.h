// Download progress for a page: Started, Progress for every chunk and
// Finished, sent through the channel the page passed with its call.
#pragma once

#include "bridge/channel.h"
#include "update/download.h"

namespace vurn::update {

// Started (with the announced total, or null) just before the first
// Progress; Finished once the body is complete, before verification; an
// empty body sends Finished only. A send that fails because the page has
// gone is ignored: the download goes on.
DownloadCallbacks download_events(bridge::Channel channel);

}  // namespace vurn::update
