// A call's JSON text, read as the bridge reads a call's arguments, and then by every command's
// argument decoders as the commands run them; each refusal is answered
// through the bridge's responder, which writes it as JSON for the page.
#include "bridge/arguments.h"
#include "bridge/call_arguments.h"
#include "codec/base64.h"
#include "commands/file_dialog_options.h"
#include "commands/message_dialog_options.h"
#include "commands/save_file.h"
#include "support.h"
#include "update/check_options.h"
#include "update/page_arguments.h"
#include "update/request_headers.h"
#include "update/updater.h"

namespace {

using namespace vurn;

// Runs one fuzzed JSON text through the argument decoders of several commands, looking for crashes
// rather than checking what comes out. The entry point decodes the text once and passes the result
// to one function per command group. Each function wraps it in a Call from call_for and takes the
// decoding steps in turn, and refused answers a failed step through the call's responder. A
// refusal mostly ends that command's sequence, while the next function still runs.
bridge::Call call_for(std::string command, const bridge::Arguments& arguments) {
  return bridge::Call{.command = std::move(command),
                      .arguments = arguments,
                      .window = nullptr,
                      .responder = fuzz::discarding_responder()};
}

// Answers a failed step as the command would, and tells whether it failed.
template <class T>
bool refused(const Result<T>& result, const bridge::Call& call) {
  // Success leaves the responder unused; a failure is answered right here, so the caller only has
  // to return. Where a step is the last one, callers ignore the returned flag.
  if (result) return false;
  call.responder.reject(result.error());
  return true;
}

void updater_check(const bridge::Arguments& arguments) {
  auto call = call_for("check", arguments);
  auto options = update::read_check_options(call);
  if (refused(options, call)) return;
  // A fresh updater for each input keeps the options of one run from reaching the next, so a crash
  // can be reproduced from its input alone.
  update::Updater updater;
  refused(update::apply_check_options(updater, *options), call);
}

void updater_download(const bridge::Arguments& arguments) {
  auto call = call_for("download", arguments);
  // Only the reading is exercised: the number is dropped and no resource is looked up by it.
  if (refused(bridge::read_u32(call, "rid"), call)) return;
  auto headers = update::read_optional_header_pairs(call, "headers");
  if (refused(headers, call)) return;
  // The first dereference opens the result, the second the optional inside it. A call without
  // headers skips the check and still goes on to the timeout.
  if (*headers && refused(update::checked_headers(**headers), call)) return;
  refused(update::read_optional_timeout(call, "timeout"), call);
}

void updater_install(const bridge::Arguments& arguments) {
  auto call = call_for("install", arguments);
  if (refused(bridge::read_u32(call, "updateRid"), call)) return;
  refused(bridge::read_u32(call, "bytesRid"), call);
}

void dialogs(const bridge::Arguments& arguments) {
  auto message = call_for("message", arguments);
  // The three requests do not depend on each other, so a refused message still lets open and save
  // be decoded. The requests are dropped and no dialog is shown.
  refused(commands::message_request(message), message);
  auto open = call_for("open", arguments);
  refused(commands::open_dialog_request(open), open);
  auto save = call_for("save", arguments);
  refused(commands::save_dialog_request(save), save);
}

void opener(const bridge::Arguments& arguments) {
  auto call = call_for("open_url", arguments);
  auto url = bridge::read_string(call, "url");
  if (refused(url, call)) return;
  auto with = bridge::read_optional_string(call, "with");
  if (refused(with, call)) return;
  std::optional<std::string_view> program;
  // The view points into the string held by with, which lives until the function ends; without
  // that argument program stays empty.
  if (*with) program = **with;
  refused(fuzz::access_policy().opener_allows(*url, program), call);
}

void save_file(const bridge::Arguments& arguments) {
  auto call = call_for("save_file", arguments);
  auto name = bridge::read_string(call, "defaultName");
  if (refused(name, call)) return;
  auto extension = bridge::read_string(call, "extension");
  if (refused(extension, call)) return;
  auto data = bridge::extract_string(call, "dataBase64");
  if (refused(data, call)) return;
  // The decoded bytes are discarded, so nothing is written to disk.
  if (refused(codec::decode_base64(*data), call)) return;
  commands::save_file_dialog_request(std::move(*name), *extension);
}

void process(const bridge::Arguments& arguments) {
  auto call = call_for("exit", arguments);
  refused(bridge::read_i32(call, "code"), call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto decoded = bridge::read_call_arguments(bridge::ArgumentKind::json,
                                             std::string(fuzz::as_text(data, size)));
  // Text that cannot be read as arguments has no call to answer, so the run ends before any
  // command.
  if (!decoded) return 0;

  const bridge::Arguments& arguments = *decoded;
  updater_check(arguments);
  updater_download(arguments);
  updater_install(arguments);
  dialogs(arguments);
  opener(arguments);
  save_file(arguments);
  process(arguments);
  return 0;
}
