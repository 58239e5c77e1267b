// The dialog facility: message boxes and file dialogs for pages and the updater.
#pragma once

#include "app/facility.h"

namespace vurn::commands {

class DialogFacility final : public app::Facility {
 public:
  std::string_view name() const override { return "dialog"; }
};

}  // namespace vurn::commands
