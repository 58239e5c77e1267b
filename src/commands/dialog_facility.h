// The dialog facility: message boxes and file dialogs for pages, and the
// page's alert and confirm replacements.
#pragma once

#include <string_view>

#include "bridge/facility.h"
#include "commands/dialog_presenter.h"

namespace vurn::commands {

class DialogFacility final : public bridge::Facility {
 public:
  // `presenter` outlives the facility.
  explicit DialogFacility(DialogPresenter& presenter) : presenter_(presenter) {}

  std::string_view name() const override { return "dialog"; }
  std::vector<std::string> page_scripts() const override;
  // message, open and save: arguments decoded and the answer awaited on a
  // worker.
  void add_commands(bridge::CommandTable& table) override;

 private:
  DialogPresenter& presenter_;
};

}  // namespace vurn::commands
