// A grant, as written under capabilities/: the windows it covers, the kinds
// of page it covers and the commands it opens; expanding it gives one policy
// entry per command and page kind. A grant may also add facility-wide scope
// entries.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "policy/glob.h"
#include "policy/scope.h"
#include "support/result.h"

namespace vurn::policy {

struct Grant {
  std::vector<Glob> windows;
  bool local_pages = false;
  // Remote pages that match the remote page pattern of the service host.
  bool service_pages = false;
  std::vector<std::string> command_keys;
  std::map<std::string, FacilityScope, std::less<>> facility_scopes;
};

// Reads a grant's JSON text. Permissions are command keys, or for the
// program's own commands the names of its permission manifest
// ("allow-print-page", "allow-save-file").
Result<Grant> parse_grant(std::string_view json);

}  // namespace vurn::policy
