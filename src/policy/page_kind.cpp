#include "policy/page_kind.h"

#include <algorithm>

#include "policy/internal_origin.h"

namespace vurn::policy {
namespace {

// The whole origin counts, port included: a page on the internal host but
// on another port is not served by the program.
bool is_internal_asset_origin(const codec::Url& page) {
  std::string_view scheme = page.scheme == internal_asset_secure_scheme
                                ? internal_asset_secure_scheme
                                : internal_asset_scheme;
  return page.scheme == scheme && page.host == internal_asset_host && !page.port;
}

bool is_internal_protocol_origin(const codec::Url& page) {
  if (page.scheme != internal_asset_scheme || !page.host || page.port) return false;
  std::string_view host = *page.host;
  if (!host.ends_with(internal_protocol_domain)) return false;
  host.remove_suffix(internal_protocol_domain.size());
  return std::ranges::find(internal_protocols, host) != internal_protocols.end();
}

}  // namespace

PageKind classify_page(const codec::Url& page) {
  if (is_internal_asset_origin(page) || is_internal_protocol_origin(page)) return PageKind::local;
  return PageKind::remote;
}

}  // namespace vurn::policy
