#include "policy/navigation.h"

#include <algorithm>
#include <array>
#include <iostream>

#include "codec/url_host.h"
#include "support/text.h"

namespace vurn::policy {
namespace {

// Only these reach the system browser launcher: a page must not be able to
// start whatever handler the system has for file:, data: or a custom scheme
// by navigating to it.
constexpr std::array<std::string_view, 4> launchable_schemes = {"http", "https", "mailto", "tel"};

void hand_off(const ExternalLauncher& launch, const codec::Url& url) {
  if (std::ranges::find(launchable_schemes, url.scheme) == launchable_schemes.end()) return;
  if (auto ok = launch(url.href); !ok)
    std::cerr << fill("failed to open external URL in system browser: {}\n", {ok.error()});
}

}  // namespace

shell::Navigation decide_navigation(std::string_view service_host, const codec::Url& url) {
  std::string_view host = url.host ? std::string_view(*url.host) : std::string_view();
  return codec::is_within_host(host, service_host) ? shell::Navigation::allow
                                                   : shell::Navigation::refuse;
}

shell::NavigationHook make_navigation_hook(std::string service_host, ExternalLauncher launch) {
  return [service_host = std::move(service_host),
          launch = std::move(launch)](std::string_view target) {
    auto url = codec::parse_url(target);
    if (!url) return shell::Navigation::allow;
    if (decide_navigation(service_host, *url) == shell::Navigation::allow)
      return shell::Navigation::allow;
    hand_off(launch, *url);
    return shell::Navigation::refuse;
  };
}

}  // namespace vurn::policy
