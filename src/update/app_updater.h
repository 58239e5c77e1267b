// The running program's updater: its settings, read once when it is built,
// the program's facts from the system, and the installer hand-off with the
// program's pre-exit hook. Shared by the updater's page commands and the
// start-up update; any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/result.h"
#include "update/download.h"
#include "update/semver.h"
#include "update/update_record.h"
#include "update/updater.h"
#include "update/updater_settings.h"

namespace vurn::shell {
class System;
}

namespace vurn::update {

// What the program hands its updater.
struct UpdaterEnvironment {
  nlohmann::json settings;  // "endpoints", "pubkey", ...
  Version current_version;
  std::string product_name;
  std::string extra_trusted_cert_pem;  // test and demo builds only
  shell::System& system;               // outlives the updater
  // Releases what the program holds for pages; runs before the hand-off.
  std::function<void()> pre_exit;
};

class AppUpdater {
 public:
  // Fails on settings it cannot use: the program does not start with them.
  static Result<AppUpdater> build(UpdaterEnvironment environment);

  // One check's updater. Fails without endpoints, and when the executable's
  // directory cannot be determined.
  Result<Updater> updater() const;

  // Ends the process once the installer has started; returns only with an error.
  Result<void> install(const UpdateRecord& record, std::string_view bytes) const;

  // Download, then install the verified bytes; the first error ends it.
  Result<void> download_and_install(const UpdateRecord& record,
                                    const DownloadCallbacks& callbacks) const;

 private:
  AppUpdater(UpdaterSettings settings, UpdaterEnvironment environment)
      : settings_(std::move(settings)), environment_(std::move(environment)) {}

  UpdaterSettings settings_;
  UpdaterEnvironment environment_;
};

}  // namespace vurn::update
