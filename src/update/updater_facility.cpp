#include "update/updater_facility.h"

#include "shell/window.h"
#include "update/page_commands.h"

namespace vurn::update {

void UpdaterFacility::add_commands(bridge::CommandTable& table) {
  add_page_commands(table, name(), {updater_, resources_, pages_});
}

// A window holds one web view, named by the window's label.
void UpdaterFacility::on_window_destroyed(shell::Window& window) {
  resources_.close_all(window.label());
}

void UpdaterFacility::on_pre_exit() { resources_.clear(); }

}  // namespace vurn::update
