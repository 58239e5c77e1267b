/*
 * Binds the parsed settings and the program's facts together for the update steps. build parses
 * the settings once; updater then makes a new Updater for each call, so options applied to one
 * check do not carry over to the next. The members stay unchanged after construction, and the
 * methods that use them are const.
 */
#include "update/app_updater.h"

#include "update/install.h"

namespace vurn::update {

Result<AppUpdater> AppUpdater::build(UpdaterEnvironment environment) {
  auto settings = parse_updater_settings(environment.settings);
  if (!settings) return fail(settings.error());
  return AppUpdater(std::move(*settings), std::move(environment));
}

Result<Updater> AppUpdater::updater() const {
  return build_updater(settings_,
                       BuildFacts{environment_.current_version, environment_.product_name,
                                  environment_.extra_trusted_cert_pem},
                       environment_.system);
}

Result<void> AppUpdater::install(const UpdateRecord& record, std::string_view bytes) const {
  InstallEnvironment install{environment_.system, environment_.pre_exit};
  return install_update(record, bytes, install);
}

Result<void> AppUpdater::download_and_install(const UpdateRecord& record,
                                              const DownloadCallbacks& callbacks) const {
  auto bytes = download_update(record, callbacks);
  if (!bytes) return fail(bytes.error());
  // download_update returns bytes only after their signature has been verified, so a failed
  // verification ends above and never reaches the installer.
  return install(record, *bytes);
}

}  // namespace vurn::update
