/*
 * Wires the application together and runs it. `start` gets the settings, hands them with the
 * platform to a shared application, lets `assemble` register everything and then enters the event
 * loop. The updater and the dialog presenter sit in one object that the application keeps, so the
 * facilities, the commands and the setup step can refer to the same two instances.
 */
#include "app/startup.h"

#include "app/main_window.h"
#include "app/settings_thread.h"
#include "app/startup_failure.h"
#include "commands/dialog_facility.h"
#include "commands/dialog_presenter.h"
#include "commands/opener_facility.h"
#include "commands/process_facility.h"
#include "commands/program_commands.h"
#include "update/updater_facility.h"

namespace vurn::app {
namespace {

// What several components share, owned by the application.
struct Shared {
  Shared(Application& app, update::AppUpdater updater)
      : dialogs(app, app.dialogs()), updater(std::move(updater)) {}
  commands::DialogPresenter dialogs;
  update::AppUpdater updater;
};

}  // namespace

// The pre-exit hook holds a plain reference, so `app` must outlive whatever keeps this
// environment.
update::UpdaterEnvironment updater_environment(Application& app) {
  const auto& settings = app.settings();
  return update::UpdaterEnvironment{
      .settings = settings.updater,
      .current_version = settings.identity.version,
      .product_name = settings.identity.product_name,
      .extra_trusted_cert_pem = settings.extra_trusted_cert_pem,
      .system = app.system(),
      .pre_exit = [&app] { app.run_pre_exit_hook(); },
  };
}

state::WindowStateHost window_state_host(Application& app) {
  auto dir = app.config_dir();
  return state::WindowStateHost{
      .config_dir = dir ? std::optional(*dir) : std::nullopt,
      .system = app.system(),
      .monitors = [&app] { return app.monitors(); },
      .windows = [&app] { return app.windows(); },
  };
}

Result<void> assemble(Application& app) {
  auto updater = update::AppUpdater::build(updater_environment(app));
  if (!updater) return fail(updater.error());
  auto shared = std::make_shared<Shared>(app, std::move(*updater));
  // From here on the application keeps the object; the two references below point into it.
  app.keep(shared);
  auto& dialogs = shared->dialogs;
  auto& app_updater = shared->updater;

  auto opener = std::make_unique<commands::OpenerFacility>(
      /*intercept_links=*/true, app.settings().access_policy, app.system());
  // Taken before the pointer is moved: the move hands over ownership, but the object stays at its
  // address, so the reference remains good for the setup step.
  const commands::OpenerFacility& launcher = *opener;
  app.add_facility(std::move(opener));
  app.add_facility(std::make_unique<state::WindowStateFacility>(window_state_host(app)));
  app.add_facility(std::make_unique<update::UpdaterFacility>(app_updater, app));
  app.add_facility(std::make_unique<commands::DialogFacility>(dialogs));
  app.add_facility(std::make_unique<commands::ProcessFacility>(app));
  commands::add_program_commands(app.commands(), dialogs);
  commands::add_app_commands(app.commands(), app.settings().identity.version_text);

  app.set_setup([&launcher, &dialogs, &app_updater](Application& app) {
    return setup_main_window(app, MainWindowServices{launcher, dialogs, app_updater});
  });
  return {};
}

int start(std::unique_ptr<shell::Platform> platform) {
  return guard_main_thread([&] {
    CompiledSettings settings = build_settings_on_thread();
    // Must be owned by a shared pointer, since the startup update task calls `shared_from_this` on
    // it.
    auto app = std::make_shared<Application>(std::move(settings), std::move(platform));
    // Gathers both steps into one result: if assembling fails, the loop is not entered, and either
    // error ends in the same stop below.
    auto code = [&]() -> Result<int> {
      if (auto ok = assemble(*app); !ok) return fail(ok.error());
      return app->run();
    }();
    if (!code) stop_application_build_failed(code.error());
    return *code;
  });
}

}  // namespace vurn::app
