#include "commands/save_file.h"

#include "bridge/arguments.h"
#include "codec/base64.h"
#include "commands/fallback_answer.h"
#include "runtime/task_runtime.h"
#include "support/files.h"
#include "support/unicode_case.h"

namespace vurn::commands {
namespace {

std::vector<std::string_view> pieces_of(const bridge::TextParts& text) {
  std::vector<std::string_view> pieces;
  pieces.reserve(text.size());
  for (const auto& part : text) pieces.push_back(part.view());
  return pieces;
}

constexpr std::string_view not_a_path = "URL is not a valid path";
// Below this, checking the text is over in moments: a dialog started ahead
// of it would gain nothing, and one started for invalid content would be
// wasted.
constexpr std::size_t prepare_dialog_from = 8 << 20;

// The page's base64 text from the dialog to the disk, decoded as it is
// written. Dropped without an answer (the dialog could not be shown), it
// answers false.
struct PendingSave {
  PendingSave(const bridge::Call& call, bridge::TextParts text)
      : answer(call.responder, false), text(std::move(text)) {}

  void write_to(const shell::FileLocation& location) {
    const auto& responder = answer.responder();
    if (!location.is_local()) return responder.reject(std::string(not_a_path));
    auto written = write_decoded(location.path);
    // Let go here, on the writing worker: returning a large text's memory
    // to the system takes a while.
    text.clear();
    if (!written) return responder.reject(written.error());
    responder.resolve(true);
  }

  Result<void> write_decoded(const std::filesystem::path& path) {
    auto file = FileWriter::create(path);
    if (!file) return fail(file.error());
    auto decoded = codec::decode_base64_pieces(
        pieces_of(text), [&](std::string_view bytes) { return file->write(bytes); });
    if (!decoded) return fail(decoded.error());
    return file->close();
  }

  FallbackAnswer answer;
  bridge::TextParts text;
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

void foresee_save_file(std::size_t text_size, DialogPresenter& dialogs) {
  if (text_size >= prepare_dialog_from) dialogs.expect_file_dialog();
}

void run_save_file(bridge::Call& call, DialogPresenter& dialogs) {
  auto default_name = bridge::read_string(call, "defaultName");
  if (!default_name) return call.responder.reject(default_name.error());
  auto extension = bridge::read_string(call, "extension");
  if (!extension) return call.responder.reject(extension.error());
  auto text = bridge::extract_text_parts(call, "dataBase64");
  if (!text) return call.responder.reject(text.error());
  call.arguments = nlohmann::json();  // the rest of the page's text is not needed

  // The dialog gets ready while a large text is checked. The text is decoded
  // twice: here only to refuse invalid content before any dialog shows, and
  // into the file once one is chosen, so its bytes are never held whole
  // beside it.
  auto request = save_file_dialog_request(std::move(*default_name), *extension);
  auto pieces = pieces_of(*text);
  std::size_t size = 0;
  for (auto piece : pieces) size += piece.size();
  if (size >= prepare_dialog_from) dialogs.prepare_file_dialog(request);
  if (auto valid = codec::decode_base64_pieces(pieces, nullptr); !valid)
    return call.responder.reject(valid.error());

  auto pending = std::make_shared<PendingSave>(call, std::move(*text));
  dialogs.show_file_dialog(
      std::move(request), nullptr,
      [pending](std::optional<std::vector<shell::FileLocation>> chosen) mutable {
        if (!chosen || chosen->empty()) {
          pending->answer.responder().resolve(false);
          // The text is let go on a worker, not on the dialog's thread.
          return runtime::TaskRuntime::shared().spawn([gone = std::move(pending)] {});
        }
        // Off the dialog's thread: the disk may be slow.
        runtime::TaskRuntime::shared().spawn(
            [pending = std::move(pending), location = std::move(chosen->front())] {
              pending->write_to(location);
            });
      });
}

}  // namespace vurn::commands
