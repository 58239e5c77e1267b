// The navigation policy: the Main window stays on the service host and its
// subdomains; everything else is handed to the system.
#pragma once

#include <memory>
#include <string_view>

#include "shell/window_spec.h"

namespace vurn::app {
class Application;
}

namespace vurn::policy {

// Placeholder: allows every navigation.
shell::NavigationHook make_navigation_hook(std::shared_ptr<app::Application> app);

}  // namespace vurn::policy
