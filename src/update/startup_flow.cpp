#include "update/startup_flow.h"

#include <cstdio>

#include "app/application.h"
#include "shell/blocking_message.h"
#include "support/text.h"
#include "update/app_updater.h"
#include "update/check.h"

namespace vurn::update {
namespace {

// One line on standard error: what failed, then the error text.
void report(std::string_view what, std::string_view error) {
  std::string line = std::string(what) + std::string(error) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

shell::MessageRequest update_dialog(const UpdateRecord& record) {
  return shell::MessageRequest{
      .title = "Update available",
      .message = fill("Vurn {} is available (you're on {}). Restart now to update?",
                      {record.version, record.current_version}),
      .kind = shell::MessageKind::info,
      .buttons = {.set = shell::ButtonSet::ok_cancel,
                  .custom_labels = {"Restart & Update", "Later"}},
      .owner = nullptr,
  };
}

void start_startup_update(const std::shared_ptr<app::Application>& app) {
  app->tasks().spawn([app] { run_startup_update(app); });
}

void run_startup_update(const std::shared_ptr<app::Application>& app) {
  auto updater = build_updater(app);
  if (!updater) return report("updater not available: ", updater.error());
  // A failed check is dropped without a word.
  auto update = check_for_update(*updater);
  if (!update || !*update) return;
  const UpdateRecord& record = **update;

  // Later, Esc and the close button all answer cancel.
  auto answer = shell::show_message_and_wait(app, update_dialog(record));
  if (answer != shell::MessageAnswer::ok) return;

  auto installed = download_and_install(app, record, DownloadCallbacks{});
  if (!installed) return report("update install failed: ", installed.error());
  // The hand-off ends the process; should it ever come back, start afresh.
  app->restart();
}

}  // namespace vurn::update
