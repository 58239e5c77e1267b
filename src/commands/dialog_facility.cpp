/*
 * Connects the page's message, open and save commands to the dialog presenter. For each, the
 * command table is given a decoder that builds the request and a handler that passes it on with a
 * completion. The completion shares ownership of a FallbackAnswer, so the call is answered either
 * by the completion or, if that is destroyed uncalled, by the fallback's destructor.
 */
#include "commands/dialog_facility.h"

#include "commands/fallback_answer.h"
#include "commands/file_dialog_options.h"
#include "commands/message_dialog_options.h"
#include "generated/embedded.h"

namespace vurn::commands {
namespace {

// A path as the page receives it: JSON text is UTF-8.
Result<nlohmann::json> location_text(const shell::FileLocation& location) {
  if (!location.is_local()) return nlohmann::json(location.url);
  // dump() throws on a string that is not UTF-8, so this trial run turns a bad path into an
  // ordinary rejection instead of an exception when the answer is written out.
  nlohmann::json text = location.path.string();
  try {
    (void)text.dump();
  } catch (const nlohmann::json::type_error&) {
    return fail("path contains invalid UTF-8 characters");
  }
  return text;
}

void message(DialogPresenter& presenter, shell::MessageRequest request, bridge::Call& call) {
  // Copied before the request is moved away, because both the fallback and the completion need the
  // set and its labels to word the answer.
  shell::MessageButtons buttons = request.buttons;
  // A box that could not be shown answers as if it had been closed.
  auto answer = std::make_shared<FallbackAnswer>(
      call.responder, answer_label(buttons, shell::closing_answer(buttons.set)));
  presenter.show_message(std::move(request), call.window,
                         [answer, buttons](shell::MessageAnswer pressed) {
                           answer->responder().resolve(answer_label(buttons, pressed));
                         });
}

void open(DialogPresenter& presenter, OpenDialog open, bridge::Call& call) {
  // The fallback is null, the same answer as for a dialog closed without a choice.
  auto answer = std::make_shared<FallbackAnswer>(call.responder, nullptr);
  presenter.show_file_dialog(
      std::move(open.request), call.window,
      [answer, multiple = open.multiple](std::optional<std::vector<shell::FileLocation>> chosen) {
        // An empty list has to stop here too, since paths.front() below needs at least one
        // element.
        if (!chosen || chosen->empty()) return answer->responder().resolve(nullptr);
        nlohmann::json paths = nlohmann::json::array();
        for (const auto& location : *chosen) {
          auto text = location_text(location);
          // One unusable path rejects the whole call, even when the others are fine.
          if (!text) return answer->responder().reject(text.error());
          paths.push_back(std::move(*text));
        }
        // With `multiple` a single choice is still a list, ["a"]; without it the page gets the
        // bare "a".
        answer->responder().resolve(multiple ? paths : paths.front());
      });
}

void save(DialogPresenter& presenter, shell::FileDialogRequest request, bridge::Call& call) {
  auto answer = std::make_shared<FallbackAnswer>(call.responder, nullptr);
  presenter.show_file_dialog(std::move(request), call.window,
                             [answer](std::optional<std::vector<shell::FileLocation>> chosen) {
                               if (!chosen || chosen->empty())
                                 return answer->responder().resolve(nullptr);
                               // A save dialog has one target, so just the first location is
                               // looked at.
                               auto text = location_text(chosen->front());
                               if (!text) return answer->responder().reject(text.error());
                               answer->responder().resolve(*text);
                             });
}

}  // namespace

std::vector<std::string> DialogFacility::page_scripts() const {
  return {std::string(embedded::script_dialog_overrides.begin(),
                      embedded::script_dialog_overrides.end())};
}

void DialogFacility::add_commands(bridge::CommandTable& table) {
  using bridge::RunsOn;
  // The handlers capture the presenter through this local reference and not `this`, so they depend
  // on the presenter's lifetime alone.
  DialogPresenter& presenter = presenter_;
  table.add<shell::MessageRequest>(bridge::plugin_command_key(name(), "message"), RunsOn::worker,
                                   message_request,
                                   [&presenter](shell::MessageRequest request, bridge::Call& call) {
                                     message(presenter, std::move(request), call);
                                   });
  table.add<OpenDialog>(bridge::plugin_command_key(name(), "open"), RunsOn::worker,
                        open_dialog_request, [&presenter](OpenDialog request, bridge::Call& call) {
                          open(presenter, std::move(request), call);
                        });
  table.add<shell::FileDialogRequest>(
      bridge::plugin_command_key(name(), "save"), RunsOn::worker, save_dialog_request,
      [&presenter](shell::FileDialogRequest request, bridge::Call& call) {
        save(presenter, std::move(request), call);
      });
}

}  // namespace vurn::commands
