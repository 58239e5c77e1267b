/*
 * Supplies the two callbacks a download runs, each holding its own copy of the channel and turning
 * what it is told into a JSON event. Whether Started has gone out is remembered inside the chunk
 * callback, so each download needs a new set.
 */
#include "update/download_events.h"

namespace vurn::update {
namespace {

nlohmann::json event(const char* name, nlohmann::json data) {
  return {{"event", name}, {"data", std::move(data)}};
}

}  // namespace

DownloadCallbacks download_events(bridge::Channel channel) {
  return DownloadCallbacks{
      .on_chunk =
          [channel, started = false](std::size_t length,
                                     std::optional<std::uint64_t> total) mutable {
            // The flag is set before sending, so a Started that fails is not repeated with the
            // next chunk.
            if (!started) {
              started = true;
              nlohmann::json content_length = nullptr;
              if (total) content_length = *total;
              (void)channel.send(event("Started", {{"contentLength", content_length}}));
            }
            (void)channel.send(event("Progress", {{"chunkLength", length}}));
          },
      .on_finished =
          [channel]() mutable {
            (void)channel.send({{"event", "Finished"}});
          },
  };
}

}  // namespace vurn::update
