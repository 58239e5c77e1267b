#include "policy/navigation.h"

namespace vurn::policy {

shell::NavigationHook make_navigation_hook(std::shared_ptr<app::Application> app) {
  return [app](std::string_view) { return shell::Navigation::allow; };
}

}  // namespace vurn::policy
