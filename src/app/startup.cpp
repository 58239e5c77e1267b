#include "app/startup.h"

#include "app/application.h"
#include "app/main_window.h"
#include "app/settings_thread.h"
#include "app/startup_failure.h"
#include "commands/dialog_facility.h"
#include "commands/dispatcher.h"
#include "commands/opener_facility.h"
#include "commands/process_facility.h"
#include "state/window_state.h"
#include "update/updater_facility.h"

namespace vurn::app {

Builder assemble() {
  Builder builder;
  builder.facility(std::make_unique<commands::OpenerFacility>(/*intercept_links=*/true))
      .facility(std::make_unique<state::WindowStateFacility>())
      .facility(std::make_unique<update::UpdaterFacility>())
      .facility(std::make_unique<commands::DialogFacility>())
      .facility(std::make_unique<commands::ProcessFacility>())
      .dispatcher(commands::dispatch_command)
      .setup(setup_main_window);
  return builder;
}

int start(std::unique_ptr<shell::Platform> platform) {
  return guard_main_thread([&] {
    Builder builder = assemble();
    CompiledSettings settings = build_settings_on_thread();
    auto app = std::make_shared<Application>(std::move(builder), std::move(settings),
                                             std::move(platform));
    auto code = app->run();
    if (!code) stop_application_build_failed(code.error());
    return *code;
  });
}

}  // namespace vurn::app
