// Facility-wide scopes: entries that apply to every call of a facility's
// commands, whichever policy entry let the call through. The external
// opener's URL allow-list is the one this program has.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "policy/glob.h"
#include "support/result.h"

namespace vurn::policy {

// Which application a URL may be opened with: none named (the system's
// default handler only), exactly one named program, or a yes/no flag that
// admits any choice or none.
struct DefaultHandlerOnly {};
using ApplicationRule = std::variant<DefaultHandlerOnly, std::string, bool>;

struct ScopeEntry {
  Glob url;  // over the whole URL text, as received
  ApplicationRule application = DefaultHandlerOnly{};
};

struct FacilityScope {
  std::vector<ScopeEntry> allowed;
  std::vector<ScopeEntry> denied;
};

// Whether `url`, to be opened with `with` (or the default handler), passes
// the scope: no denied entry may match and an allowed one must. Fails with
// "Not allowed to open url ..." otherwise.
Result<void> check_open_url(const FacilityScope& scope, std::string_view url,
                            std::optional<std::string_view> with);

}  // namespace vurn::policy
