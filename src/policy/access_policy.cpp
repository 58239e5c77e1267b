/*
 * Decides which page may call which command, and which URLs the opener may open.
 * compile_access_policy parses the embedded grants and expand_grants turns them into a table of
 * entries per command key plus merged scopes per facility. For a call, resolve looks up the key
 * and keeps the entries that cover both the page and the calling window. Without such an entry the
 * call is refused.
 */
#include "policy/access_policy.h"

#include <algorithm>

#include "codec/url.h"
#include "generated/embedded.h"
#include "policy/page_kind.h"
#include "support/text.h"

namespace vurn::policy {
namespace {

bool any_glob_matches(const std::vector<Glob>& globs, std::string_view text) {
  return std::ranges::any_of(globs, [&](const Glob& g) { return g.matches(text); });
}

// `page` is null when the page's URL did not parse: such a page is neither
// local nor on the service host.
bool covers_page(const PolicyEntry& entry, const codec::Url* page) {
  if (!page) return false;
  // The entry's own kind is tested first, because remote_pages is dereferenced below and local
  // entries are built with it unset.
  if (entry.covers_local_pages()) return classify_page(*page) == PageKind::local;
  return classify_page(*page) == PageKind::remote && entry.remote_pages->matches(*page);
}

bool covers_caller(const PolicyEntry& entry, std::string_view window_label,
                   std::string_view webview_label) {
  // One matching label is enough. Entries from expand_grants carry only the grant's window
  // patterns and leave the other list empty, and an empty list matches nothing, so requiring both
  // would refuse every call.
  return any_glob_matches(entry.window_labels, window_label) ||
         any_glob_matches(entry.webview_labels, webview_label);
}

std::string_view as_text(std::span<const unsigned char> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void add_scope(AccessPolicy::Scopes& scopes, const std::string& facility,
               const FacilityScope& more) {
  // Creates an empty scope on first use, so several grants naming one facility add up; repeated
  // patterns are kept.
  auto& scope = scopes[facility];
  scope.allowed.insert(scope.allowed.end(), more.allowed.begin(), more.allowed.end());
  scope.denied.insert(scope.denied.end(), more.denied.begin(), more.denied.end());
}

}  // namespace

AccessPolicy::AccessPolicy(Table allowed, Table denied, Scopes facility_scopes)
    : allowed_(std::move(allowed)),
      denied_(std::move(denied)),
      facility_scopes_(std::move(facility_scopes)) {}

std::optional<std::vector<PolicyEntry>> AccessPolicy::resolve(std::string_view key,
                                                              std::string_view window_label,
                                                              std::string_view webview_label,
                                                              std::string_view page_url) const {
  // A denied key is refused for every page and window, whatever its entries say, and it wins over
  // an allowed one.
  if (denied_.contains(key)) return std::nullopt;
  auto listed = allowed_.find(key);
  if (listed == allowed_.end()) return std::nullopt;
  auto page = codec::parse_url(page_url);
  std::vector<PolicyEntry> entries;
  for (const auto& entry : listed->second)
    if (covers_page(entry, page ? &*page : nullptr) &&
        covers_caller(entry, window_label, webview_label))
      entries.push_back(entry);
  // An empty list becomes nullopt because allows() tests only has_value(); an empty vector would
  // count as permission.
  if (entries.empty()) return std::nullopt;
  return entries;
}

const FacilityScope& AccessPolicy::facility_scope(std::string_view facility) const {
  // Static, so that the returned reference stays valid when the facility has no scope.
  static const FacilityScope none;
  auto it = facility_scopes_.find(facility);
  return it == facility_scopes_.end() ? none : it->second;
}

Result<void> AccessPolicy::opener_allows(std::string_view url,
                                         std::optional<std::string_view> with) const {
  return check_open_url(facility_scope("opener"), url, with);
}

std::string not_allowed_by_acl(std::string_view key) {
  return fill("Command {} not allowed by ACL", {key});
}

Result<AccessPolicy> expand_grants(const std::vector<Grant>& grants, std::string_view service_host,
                                   std::string_view service_port) {
  // A service host that forms no origin is a wrong build setting; the setup
  // step stops on it when it parses the dashboard URL ("APP_URL is a valid
  // URL"). Until then no remote page matches.
  auto service =
      RemotePagePattern::build(service_host, service_port).value_or(RemotePagePattern::nothing());
  AccessPolicy::Table allowed;
  AccessPolicy::Scopes scopes;
  for (const auto& grant : grants) {
    for (const auto& key : grant.command_keys) {
      // Grants for the same key accumulate: one for local pages and another for service pages
      // leave two entries. A grant with neither flag still creates the key, but with no entry from
      // it, so it permits nothing.
      auto& entries = allowed[key];
      // A command open to both kinds of page lists the local entry first.
      if (grant.local_pages) entries.push_back({std::nullopt, grant.windows, {}});
      if (grant.service_pages) entries.push_back({service, grant.windows, {}});
    }
    for (const auto& [facility, scope] : grant.facility_scopes) add_scope(scopes, facility, scope);
  }
  // The denied table stays empty: policies built from grants refuse by omission.
  return AccessPolicy(std::move(allowed), {}, std::move(scopes));
}

Result<std::shared_ptr<const AccessPolicy>> compile_access_policy(std::string_view service_host,
                                                                  std::string_view service_port) {
  std::vector<Grant> grants;
  // The remote grant comes first, so its entries precede the local grant's under a shared key. One
  // grant that does not parse fails the whole policy.
  for (auto text : {as_text(embedded::grant_remote_json), as_text(embedded::grant_local_json)}) {
    auto grant = parse_grant(text);
    if (!grant) return fail(grant.error());
    grants.push_back(std::move(*grant));
  }
  auto policy = expand_grants(grants, service_host, service_port);
  if (!policy) return fail(policy.error());
  return std::make_shared<const AccessPolicy>(std::move(*policy));
}

}  // namespace vurn::policy
