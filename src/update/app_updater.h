// The updater reached through the application handle: its settings from the
// updater facility, the running program's facts from the system, and the
// installer hand-off with the application's pre-exit hook.
#pragma once

#include <memory>
#include <string_view>

#include "support/result.h"
#include "update/download.h"
#include "update/update_record.h"
#include "update/updater.h"

namespace vurn::app {
class Application;
}

namespace vurn::update {

Result<Updater> build_updater(const std::shared_ptr<app::Application>& app);

// Ends the process once the installer has started; returns only with an error.
Result<void> install_update(const std::shared_ptr<app::Application>& app,
                            const UpdateRecord& record, std::string_view bytes);

// Download, then install the verified bytes; the first error ends it.
Result<void> download_and_install(const std::shared_ptr<app::Application>& app,
                                  const UpdateRecord& record,
                                  const DownloadCallbacks& callbacks);

}  // namespace vurn::update
