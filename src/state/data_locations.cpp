/*
 * Asks the system for a per-user base folder and appends the application identifier to it. A
 * failed lookup comes back as that same error, and no directory is created here.
 */
#include "state/data_locations.h"

namespace vurn::state {

Result<std::filesystem::path> config_dir(shell::System& system, std::string_view app_identifier) {
  auto base = system.roaming_data_folder();
  if (!base) return fail(base.error());
  return *base / std::filesystem::path(app_identifier);
}

Result<std::filesystem::path> local_data_dir(shell::System& system,
                                             std::string_view app_identifier) {
  auto base = system.local_data_folder();
  if (!base) return fail(base.error());
  return *base / std::filesystem::path(app_identifier);
}

}  // namespace vurn::state
