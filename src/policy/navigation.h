// The navigation policy: the Main window stays on the service host and its
// subdomains; every other destination is handed to the system browser.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "codec/url.h"
#include "shell/window_options.h"
#include "support/result.h"

namespace vurn::policy {

// Looks at the host alone: allowed when it is the service host or ends in
// "." + service host. A URL without a host has the empty host.
shell::Navigation decide_navigation(std::string_view service_host, const codec::Url& url);

// Opens a URL outside the program.
using ExternalLauncher = std::function<Result<void>(std::string_view url)>;

// The hook on its own: target texts that do not parse are allowed; refused
// web, mail and telephone URLs go to `launch`, other schemes nowhere.
shell::NavigationHook make_navigation_hook(std::string service_host, ExternalLauncher launch);

}  // namespace vurn::policy
