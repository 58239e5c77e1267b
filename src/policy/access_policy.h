// The page access policy: which page, in which window, may call which
// command. Compiled once from the grants under capabilities/ and read-only
// afterwards, so any thread may read it without a lock.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "policy/grant.h"
#include "policy/policy_entry.h"
#include "policy/scope.h"
#include "support/result.h"

namespace vurn::policy {

class AccessPolicy {
 public:
  // Command key to entries; keys are exact, case-sensitive strings.
  using Table = std::map<std::string, std::vector<PolicyEntry>, std::less<>>;
  using Scopes = std::map<std::string, FacilityScope, std::less<>>;

  AccessPolicy(Table allowed, Table denied, Scopes facility_scopes);

  // The entries that let a page call `key`, or none when the call is
  // refused. `page_url` is the calling page's URL (its origin is enough); a
  // text that does not parse matches no entry.
  std::optional<std::vector<PolicyEntry>> resolve(std::string_view key,
                                                  std::string_view window_label,
                                                  std::string_view webview_label,
                                                  std::string_view page_url) const;

  // Whether the page at `page_url`, in the web view of the window labelled
  // `window_label` (a window holds one, named like it), may call `key`.
  bool allows(std::string_view key, std::string_view window_label,
              std::string_view page_url) const {
    return resolve(key, window_label, window_label, page_url).has_value();
  }

  // Empty lists for a facility without scope.
  const FacilityScope& facility_scope(std::string_view facility) const;
  // Whether plugin:opener|open_url may open `url` with `with`.
  Result<void> opener_allows(std::string_view url, std::optional<std::string_view> with) const;

  const Table& allowed() const { return allowed_; }
  const Table& denied() const { return denied_; }

 private:
  Table allowed_;
  Table denied_;
  Scopes facility_scopes_;
};

// The answer to a refused call: "Command <key> not allowed by ACL".
std::string not_allowed_by_acl(std::string_view key);

// Expands the grants into the policy; the remote page pattern comes from
// the service host and port (empty: the https default).
Result<AccessPolicy> expand_grants(const std::vector<Grant>& grants, std::string_view service_host,
                                   std::string_view service_port);

// The program's policy, from the grants compiled into it.
Result<std::shared_ptr<const AccessPolicy>> compile_access_policy(std::string_view service_host,
                                                                  std::string_view service_port);

}  // namespace vurn::policy
