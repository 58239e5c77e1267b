// The page access policy: which page, in which window, may call which
// command. Compiled from the grants under capabilities/ and read-only after
// start-up.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "policy/policy_entry.h"
#include "support/result.h"

namespace vurn::policy {

class AccessPolicy {
 public:
  // Placeholder: refuses every call.
  std::optional<std::vector<PolicyEntry>> resolve(std::string_view key,
                                                  std::string_view window_label,
                                                  std::string_view webview_label,
                                                  std::string_view page_url) const;
};

// "Command {} not allowed by ACL"
std::string not_allowed_by_acl(std::string_view key);

Result<std::shared_ptr<const AccessPolicy>> compile_access_policy(
    std::string_view service_host, std::string_view service_port);

}  // namespace vurn::policy
