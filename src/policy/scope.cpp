/*
 * Decides whether a URL may be opened by testing it against a facility's denied and allowed
 * entries, where an entry counts only if both its URL glob and its application rule accept the
 * request.
 */
#include "policy/scope.h"

#include <algorithm>

#include "support/text.h"

namespace vurn::policy {
namespace {

struct Admits {
  std::optional<std::string_view> with;
  bool operator()(DefaultHandlerOnly) const { return !with; }
  // An empty optional never equals a string, so an entry naming a program does not apply when the
  // default handler is asked for.
  bool operator()(const std::string& program) const { return with == program; }
  bool operator()(bool any) const { return any; }
};

bool matches(const ScopeEntry& entry, std::string_view url, std::optional<std::string_view> with) {
  return entry.url.matches(url) && std::visit(Admits{with}, entry.application);
}

bool any_matches(const std::vector<ScopeEntry>& entries, std::string_view url,
                 std::optional<std::string_view> with) {
  return std::ranges::any_of(entries, [&](const ScopeEntry& e) { return matches(e, url, with); });
}

}  // namespace

Result<void> check_open_url(const FacilityScope& scope, std::string_view url,
                            std::optional<std::string_view> with) {
  // With no allowed entries everything is refused.
  if (!any_matches(scope.denied, url, with) && any_matches(scope.allowed, url, with)) return {};
  std::string with_part = with ? fill(" with {}", {*with}) : std::string();
  return fail(fill("Not allowed to open url {}{}", {url, with_part}));
}

}  // namespace vurn::policy
