/*
 * Serves the updater's commands to pages, with handles linking one call to the next. A check
 * stores the update record it found and answers with metadata made for its handle; a download
 * takes that handle and stores the package under a second one; an install needs both. The combined
 * command shares the download step but passes the bytes straight on. Handles are kept in the
 * shared ResourceTable under the calling window's label, so a number from one web view means
 * nothing in another. Failures travel back as results and become rejections in one place, the
 * handler that add_page_commands registers.
 */
#include "update/page_commands.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "bridge/arguments.h"
#include "bridge/channel.h"
#include "shell/window.h"
#include "bridge/command_table.h"
#include "update/app_updater.h"
#include "update/check.h"
#include "update/check_options.h"
#include "update/download.h"
#include "update/download_events.h"
#include "update/page_arguments.h"
#include "update/request_headers.h"
#include "update/update_metadata.h"

namespace vurn::update {
namespace {

using Answer = Result<nlohmann::ordered_json>;

// The update a check found, named by its handle.
struct KeptUpdate final : Resource {
  explicit KeptUpdate(UpdateRecord r) : record(std::move(r)) {}
  // Read through pointers to const once it is kept, so a command that needs changes works on a
  // copy.
  UpdateRecord record;
};

// A downloaded package whose signature has been verified.
struct KeptPackage final : Resource {
  explicit KeptPackage(std::string b) : bytes(std::move(b)) {}
  // The whole package stays in memory while its handle, or an install in progress, holds it.
  std::string bytes;
};

// Handles are kept per web view; each window holds exactly one.
std::string webview_of(const bridge::Call& call) {
  // Calls without a window fall under the empty label and share the handles kept there.
  return call.window ? call.window->label() : std::string();
}

// Storing comes last: bad options, a failed check and a check that finds nothing all return before
// a handle exists.
Answer check(const bridge::Call& call, const PageCommandContext& context) {
  ResourceTable& resources = context.resources;
  auto options = read_check_options(call);
  if (!options) return fail(options.error());
  auto updater = context.updater.updater();
  if (!updater) return fail(updater.error());
  if (auto ok = apply_check_options(*updater, *options); !ok) return fail(ok.error());
  auto update = check_for_update(*updater);
  if (!update) return fail(update.error());
  // Finding no update is a success, answered with JSON null.
  if (!*update) return nullptr;

  auto kept = std::make_shared<KeptUpdate>(std::move(**update));
  const std::string webview = webview_of(call);
  // The record is stored before it is described because update_metadata needs the handle's number.
  // The local pointer keeps the record alive even if the web view's handles are dropped in
  // between.
  std::uint32_t rid = resources.add(webview, kept);
  auto metadata = update_metadata(rid, kept->record);
  // Nobody learns the number of an update that cannot be described.
  if (!metadata) resources.close(webview, rid);
  return metadata;
}

struct DownloadRequest {
  std::uint32_t rid;
  bridge::Channel channel;
  // Empty keeps the record's own headers; a given list, even one without pairs, replaces them all.
  std::optional<Headers> headers;
  // Empty keeps the timeout of the record's client.
  std::optional<std::chrono::milliseconds> timeout;
};

// Reads the arguments in a fixed order and stops at the first bad one, so a call with several
// mistakes reports only the earliest in that order.
Result<DownloadRequest> read_download_request(const bridge::Call& call, bridge::PageHost& pages) {
  auto rid = bridge::read_u32(call, "rid");
  if (!rid) return fail(rid.error());
  auto channel = bridge::Channel::from_argument(call, "onEvent", pages);
  if (!channel) return fail(channel.error());
  auto headers = read_optional_header_pairs(call, "headers");
  if (!headers) return fail(headers.error());
  auto timeout = read_optional_timeout(call, "timeout");
  if (!timeout) return fail(timeout.error());
  return DownloadRequest{*rid, std::move(*channel), std::move(*headers), *timeout};
}

struct Downloaded {
  // Shared ownership, so the record is still there for an install if its handle is closed during
  // the download.
  std::shared_ptr<const KeptUpdate> update;
  std::string bytes;  // verified
};

// Download with progress events, on a copy of the kept record whose headers
// and timeout the call may replace.
Result<Downloaded> download_for_page(const bridge::Call& call, const PageCommandContext& context) {
  const ResourceTable& resources = context.resources;
  auto request = read_download_request(call, context.pages);
  if (!request) return fail(request.error());
  // Fails for a handle of another web view and also for one that names a package, since get checks
  // the kind.
  auto update = resources.get<KeptUpdate>(webview_of(call), request->rid);
  if (!update) return fail(update.error());

  // The kept record is shared and const, so the overrides go into a copy; another download with
  // the same handle starts again from the original headers and timeout.
  UpdateRecord record = (*update)->record;
  if (request->headers) {
    // The argument reader has only made sure that these are strings, so names and values are
    // checked before they enter the record.
    auto headers = checked_headers(*request->headers);
    if (!headers) return fail(headers.error());
    record.headers = std::move(*headers);
  }
  if (request->timeout) record.client.timeout = request->timeout;
  auto bytes = download_update(record, download_events(std::move(request->channel)));
  if (!bytes) return fail(bytes.error());
  // Passes on the kept record and not the copy: the overrides end with this download, and an
  // install sees the record as the check stored it.
  return Downloaded{std::move(*update), std::move(*bytes)};
}

Answer download(const bridge::Call& call, const PageCommandContext& context) {
  auto downloaded = download_for_page(call, context);
  if (!downloaded) return fail(downloaded.error());
  // The answer is the bare number of the package's handle. The update's handle stays open, because
  // install asks for it too.
  return context.resources.add(webview_of(call),
                               std::make_shared<KeptPackage>(std::move(downloaded->bytes)));
}

Answer install(const bridge::Call& call, const PageCommandContext& context) {
  ResourceTable& resources = context.resources;
  auto update_rid = bridge::read_u32(call, "updateRid");
  if (!update_rid) return fail(update_rid.error());
  auto package_rid = bridge::read_u32(call, "bytesRid");
  if (!package_rid) return fail(package_rid.error());
  const std::string webview = webview_of(call);
  // Both lookups give shared pointers, so the record and the bytes last through the install even
  // if the web view closes meanwhile.
  auto update = resources.get<KeptUpdate>(webview, *update_rid);
  if (!update) return fail(update.error());
  auto package = resources.get<KeptPackage>(webview, *package_rid);
  if (!package) return fail(package.error());

  // The hand-off ends the program; a failure leaves both handles valid.
  if (auto ok = context.updater.install((*update)->record, (*package)->bytes); !ok)
    return fail(ok.error());
  // After a success that does return, only the package is given up; the update's handle can still
  // be used.
  resources.close(webview, *package_rid);
  return nullptr;
}

// The bytes live only inside this call and get no handle, so after a failed install the page has
// to download again.
Answer download_and_install(const bridge::Call& call, const PageCommandContext& context) {
  auto downloaded = download_for_page(call, context);
  if (!downloaded) return fail(downloaded.error());
  if (auto ok = context.updater.install(downloaded->update->record, downloaded->bytes); !ok)
    return fail(ok.error());
  return nullptr;
}

using Command = Answer (*)(const bridge::Call&, const PageCommandContext&);

// A further command needs a row here and a larger array size; add_page_commands registers whatever
// the table holds.
constexpr std::array<std::pair<std::string_view, Command>, 4> commands = {{
    {"check", check},
    {"download", download},
    {"install", install},
    {"download_and_install", download_and_install},
}};

}  // namespace

// Each handler copies the context, but its members are references, so the copies still point at
// the caller's updater, table and page host.
void add_page_commands(bridge::CommandTable& table, std::string_view plugin,
                       PageCommandContext context) {
  for (const auto& [name, command] : commands) {
    // Checks and downloads wait for the network: never on the main thread.
    table.add(bridge::plugin_command_key(plugin, name), bridge::RunsOn::worker,
              [command, context](bridge::Call& call) {
                auto answer = command(call, context);
                if (answer)
                  call.responder.resolve_ordered(*answer);
                else
                  call.responder.reject(answer.error());
              });
  }
}

}  // namespace vurn::update
