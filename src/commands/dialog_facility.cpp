#include "commands/dialog_facility.h"

#include "app/application.h"
#include "commands/fallback_answer.h"
#include "commands/file_dialog_options.h"
#include "commands/message_dialog_options.h"
#include "generated/embedded.h"

namespace vurn::commands {
namespace {

// Runs `show` on the main thread with the owner still open; otherwise the
// lambda, and with it the completion it holds, is dropped.
template <class Show>
void on_main_with_owner(const app::AppHandle& app, std::shared_ptr<shell::Window> owner,
                        Show show) {
  app->post([app, owner = std::move(owner), show = std::move(show)]() mutable {
    if (owner && app->window(owner->label()) != owner) return;
    show(app->dialogs(), owner.get());
  });
}

// A path as the page receives it: JSON text is UTF-8.
Result<nlohmann::json> location_text(const shell::FileLocation& location) {
  if (!location.is_local()) return nlohmann::json(location.url);
  nlohmann::json text = location.path.string();
  try {
    (void)text.dump();
  } catch (const nlohmann::json::type_error&) {
    return fail("path contains invalid UTF-8 characters");
  }
  return text;
}

}  // namespace

std::vector<std::string> DialogFacility::page_scripts() const {
  return {std::string(embedded::script_dialog_overrides.begin(),
                      embedded::script_dialog_overrides.end())};
}

bool DialogFacility::handle(bridge::Call& call) {
  using Command = void (DialogFacility::*)(bridge::Call&);
  Command command = nullptr;
  if (call.command == "message") command = &DialogFacility::message;
  if (call.command == "open") command = &DialogFacility::open;
  if (call.command == "save") command = &DialogFacility::save;
  if (!command) return false;
  // Arguments are decoded and the answer awaited off the main thread.
  call.app->tasks().spawn([this, command, call = std::move(call)]() mutable {
    (this->*command)(call);
  });
  return true;
}

void DialogFacility::show_message(const app::AppHandle& app, shell::MessageRequest request,
                                  std::shared_ptr<shell::Window> owner,
                                  shell::MessageCompletion done) {
  on_main_with_owner(app, std::move(owner),
                     [request = std::move(request), done = std::move(done)](
                         shell::Dialogs& dialogs, shell::Window* owner) mutable {
                       request.owner = owner;
                       dialogs.show_message(std::move(request), std::move(done));
                     });
}

void DialogFacility::show_file_dialog(const app::AppHandle& app,
                                      shell::FileDialogRequest request,
                                      std::shared_ptr<shell::Window> owner,
                                      shell::FileCompletion done) {
  on_main_with_owner(app, std::move(owner),
                     [request = std::move(request), done = std::move(done)](
                         shell::Dialogs& dialogs, shell::Window* owner) mutable {
                       request.owner = owner;
                       dialogs.show_file_dialog(std::move(request), std::move(done));
                     });
}

void DialogFacility::message(bridge::Call& call) {
  auto request = message_request(call);
  if (!request) return call.responder.reject(request.error());
  shell::MessageButtons buttons = request->buttons;
  // A box that could not be shown answers as if it had been closed.
  auto answer = std::make_shared<FallbackAnswer>(
      call.responder, answer_label(buttons, shell::closing_answer(buttons.set)));
  show_message(call.app, std::move(*request), call.window,
               [answer, buttons](shell::MessageAnswer pressed) {
                 answer->responder().resolve(answer_label(buttons, pressed));
               });
}

void DialogFacility::open(bridge::Call& call) {
  auto open = open_dialog_request(call);
  if (!open) return call.responder.reject(open.error());
  bool folders = open->request.kind == shell::FileDialogKind::open_folder ||
                 open->request.kind == shell::FileDialogKind::open_folders;
  auto answer = std::make_shared<FallbackAnswer>(call.responder, nullptr);
  show_file_dialog(
      call.app, std::move(open->request), call.window,
      [this, answer, folders, multiple = open->multiple, recursive = open->recursive](
          std::optional<std::vector<shell::FileLocation>> chosen) {
        if (!chosen || chosen->empty()) return answer->responder().resolve(nullptr);
        nlohmann::json paths = nlohmann::json::array();
        for (const auto& location : *chosen) {
          auto text = location_text(location);
          if (!text) return answer->responder().reject(text.error());
          paths.push_back(std::move(*text));
        }
        for (const auto& location : *chosen) allow(location, folders, recursive);
        answer->responder().resolve(multiple ? paths : paths.front());
      });
}

void DialogFacility::save(bridge::Call& call) {
  auto request = save_dialog_request(call);
  if (!request) return call.responder.reject(request.error());
  auto answer = std::make_shared<FallbackAnswer>(call.responder, nullptr);
  show_file_dialog(call.app, std::move(*request), call.window,
                   [this, answer](std::optional<std::vector<shell::FileLocation>> chosen) {
                     if (!chosen || chosen->empty()) return answer->responder().resolve(nullptr);
                     auto text = location_text(chosen->front());
                     if (!text) return answer->responder().reject(text.error());
                     allow(chosen->front(), false, false);
                     answer->responder().resolve(*text);
                   });
}

void DialogFacility::allow(const shell::FileLocation& location, bool folder, bool recursive) {
  if (!location.is_local()) return;
  std::string path = location.path.string();
  if (!folder) {
    file_scope_.insert(path);
    return;
  }
  file_scope_.insert(path);
  file_scope_.insert((location.path / (recursive ? "**" : "*")).string());
}

}  // namespace vurn::commands
