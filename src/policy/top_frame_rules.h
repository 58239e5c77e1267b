// Engine-level content rules that keep the top-level document on the service
// host and its subdomains. The engine reports navigations without saying
// which frame they are for; these rules apply to the top frame only and stop
// a load before its request is sent, so frames inside the dashboard (a video,
// a third-party widget) still load in place.
#pragma once

#include <string>
#include <string_view>

namespace vurn::policy {

// Content-blocker rules (JSON): block every top-frame document load except
// http(s) URLs whose host is `service_host` or one of its subdomains, with
// any user information and port.
std::string top_frame_content_rules(std::string_view service_host);

}  // namespace vurn::policy
