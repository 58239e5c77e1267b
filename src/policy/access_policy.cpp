#include "policy/access_policy.h"

namespace vurn::policy {

std::optional<std::vector<PolicyEntry>> AccessPolicy::resolve(
    std::string_view, std::string_view, std::string_view, std::string_view) const {
  return std::nullopt;
}

std::string not_allowed_by_acl(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by ACL";
}

Result<std::shared_ptr<const AccessPolicy>> compile_access_policy(std::string_view,
                                                                  std::string_view) {
  return std::make_shared<const AccessPolicy>();
}

}  // namespace vurn::policy
