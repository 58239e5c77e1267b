#include "update/startup_flow.h"

#include <cstdio>

#include "support/text.h"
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

void run_startup_update(const AppUpdater& updater, const StartupUpdateHost& host) {
  auto one_check = updater.updater();
  if (!one_check) return report("updater not available: ", one_check.error());
  // A failed check is dropped without a word.
  auto update = check_for_update(*one_check);
  if (!update || !*update) return;
  const UpdateRecord& record = **update;

  // Later, Esc and the close button all answer cancel.
  auto answer = host.ask(update_dialog(record));
  if (answer != shell::MessageAnswer::ok) return;

  auto installed = updater.download_and_install(record, DownloadCallbacks{});
  if (!installed) return report("update install failed: ", installed.error());
  // The hand-off ends the process; should it ever come back, start afresh.
  host.restart();
}

}  // namespace vurn::update
