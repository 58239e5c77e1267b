#include "update/updater_facility.h"

#include "app/application.h"

namespace vurn::update {

Result<void> UpdaterFacility::init(const app::AppHandle& app) {
  auto settings = parse_updater_settings(app->settings().updater);
  if (!settings) return fail(settings.error());
  settings_ = std::move(*settings);
  return {};
}

}  // namespace vurn::update
