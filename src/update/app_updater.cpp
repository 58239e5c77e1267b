#include "update/app_updater.h"

#include "app/application.h"
#include "update/install.h"
#include "update/updater_facility.h"

namespace vurn::update {

Result<Updater> build_updater(const std::shared_ptr<app::Application>& app) {
  auto* facility = app->facility_as<UpdaterFacility>("updater");
  if (!facility) return fail("the updater facility is not registered");
  return build_updater(facility->settings(), app->settings(), app->system());
}

Result<void> install_update(const std::shared_ptr<app::Application>& app,
                            const UpdateRecord& record, std::string_view bytes) {
  InstallEnvironment environment{app->system(), [app] { app->run_pre_exit_hook(); }};
  return install_update(record, bytes, environment);
}

Result<void> download_and_install(const std::shared_ptr<app::Application>& app,
                                  const UpdateRecord& record,
                                  const DownloadCallbacks& callbacks) {
  auto bytes = download_update(record, callbacks);
  if (!bytes) return fail(bytes.error());
  return install_update(app, record, *bytes);
}

}  // namespace vurn::update
