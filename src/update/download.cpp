/*
 * Fetches an update package into memory and returns it only once its signature matches the
 * record's key. The reader's callbacks collect the body and report progress while http_get runs;
 * status and signature are judged after it returns.
 */
#include "update/download.h"

#include "update/http_status.h"
#include "update/minisign.h"

namespace vurn::update {
namespace {

bool is_success(long status) { return status >= 200 && status < 300; }

}  // namespace

Result<std::string> download_update(const UpdateRecord& record,
                                    const DownloadCallbacks& callbacks) {
  std::string bytes;
  std::optional<std::uint64_t> total;
  BodyReader reader{
      .on_head =
          [&total](const ResponseHead& head) {
            // Kept for the progress reports: the head is seen before the first chunk.
            total = head.content_length;
            return is_success(head.status);
          },
      .on_chunk =
          [&](std::string_view chunk) {
            // Passes the size of this chunk, not a running sum; the receiver has to add them up.
            if (callbacks.on_chunk) callbacks.on_chunk(chunk.size(), total);
            bytes.append(chunk);
          },
      .max_size = std::nullopt,  // the package's own size, whatever it is
  };
  auto head =
      http_get(record.download_url, with_default_accept(record.headers, "application/octet-stream"),
               record.client, reader);
  if (!head) return fail(head.error());
  // The updater's own network errors are enclosed in backquotes.
  if (!is_success(head->status))
    return fail("`Download request failed with status: " + status_text(head->status) + "`");
  // Runs before the signature check, so a caller can be told that the download finished and still
  // receive an error.
  if (callbacks.on_finished) callbacks.on_finished();

  if (auto ok = verify_signature(bytes, record.signature, record.pubkey); !ok)
    return fail(ok.error());
  return bytes;
}

}  // namespace vurn::update
