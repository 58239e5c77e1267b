#include "commands/save_file.h"

#include "bridge/arguments.h"
#include "codec/base64.h"
#include "commands/fallback_answer.h"
#include "runtime/task_runtime.h"
#include "support/files.h"
#include "support/unicode_case.h"

namespace vurn::commands {
namespace {

constexpr std::string_view not_a_path = "URL is not a valid path";
// Below this, decoding is over in moments: a dialog started ahead of it
// would gain nothing, and one started for invalid content would be wasted.
constexpr std::size_t prepare_dialog_from = 8 << 20;

// The decoded file from the dialog to the disk. Dropped without an answer
// (the dialog could not be shown), it answers false.
struct PendingSave {
  PendingSave(const bridge::Call& call, std::string bytes)
      : answer(call.responder, false), bytes(std::move(bytes)) {}

  void write_to(const shell::FileLocation& location) {
    const auto& responder = answer.responder();
    if (!location.is_local()) return responder.reject(std::string(not_a_path));
    auto written = write_file(location.path, bytes);
    // Freed here, on the writing worker: returning a large buffer to the
    // system takes a while.
    std::string().swap(bytes);
    if (!written) return responder.reject(written.error());
    responder.resolve(true);
  }

  FallbackAnswer answer;
  std::string bytes;
};

}  // namespace

shell::FileDialogRequest save_file_dialog_request(std::string default_name,
                                                  std::string_view extension) {
  shell::FileDialogRequest request;
  request.kind = shell::FileDialogKind::save;
  request.suggested_name = std::move(default_name);
  if (extension.empty()) {
    request.all_files_when_unfiltered = true;
    return request;
  }
  request.filters.push_back({to_upper(extension), {std::string(extension)}});
  request.default_extension = std::string(extension);
  return request;
}

void run_save_file(bridge::Call& call, DialogPresenter& dialogs) {
  auto default_name = bridge::read_string(call, "defaultName");
  if (!default_name) return call.responder.reject(default_name.error());
  auto extension = bridge::read_string(call, "extension");
  if (!extension) return call.responder.reject(extension.error());
  auto data = bridge::extract_string(call, "dataBase64");
  if (!data) return call.responder.reject(data.error());
  call.arguments = nlohmann::json();  // the rest of the page's text is not needed

  // The dialog gets ready while a large file is decoded; invalid content
  // still fails before any dialog shows.
  if (data->size() >= prepare_dialog_from) dialogs.prepare_file_dialog();
  // Decoded where the text lies: a large file is in memory once, not twice.
  auto bytes = codec::decode_base64_in_place(std::move(*data));
  if (!bytes) return call.responder.reject(bytes.error());

  auto pending = std::make_shared<PendingSave>(call, std::move(*bytes));
  dialogs.show_file_dialog(
      save_file_dialog_request(std::move(*default_name), *extension), nullptr,
      [pending](std::optional<std::vector<shell::FileLocation>> chosen) {
        if (!chosen || chosen->empty()) return pending->answer.responder().resolve(false);
        // Off the dialog's thread: the disk may be slow.
        runtime::TaskRuntime::shared().spawn(
            [pending, location = std::move(chosen->front())] { pending->write_to(location); });
      });
}

}  // namespace vurn::commands
